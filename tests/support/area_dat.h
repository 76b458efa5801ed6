// Builds the records of a Maximus area file for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct area {
  std::string name;      // 40 bytes at offset 8
  std::string filepath;  // 80 bytes at offset 398
  std::string filesbbs;  // 80 bytes at offset 638
};

// One record of 1120 bytes with the given record length; a text that fills
// its field has no terminating zero.
inline std::string area_record(const area& a, uint16_t struct_len = 1120) {
  std::string r(1120, '\0');
  r[4] = static_cast<char>(struct_len & 0xFF);
  r[5] = static_cast<char>(struct_len >> 8);
  r.replace(8, std::min<size_t>(a.name.size(), 40), a.name, 0, 40);
  r.replace(398, std::min<size_t>(a.filepath.size(), 80), a.filepath, 0, 80);
  r.replace(638, std::min<size_t>(a.filesbbs.size(), 80), a.filesbbs, 0, 80);
  // Bytes the walk does not read, so that a wrong offset shows.
  r.replace(50, 6, "MSGDIR");
  r.replace(478, 6, "UPPATH");
  return r;
}

inline std::string area_dat(const std::vector<area>& areas) {
  std::string file;
  for (const area& a : areas) file += area_record(a);
  return file;
}

}  // namespace e2e
