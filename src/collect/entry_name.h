// The name a log entry is counted under: the file name of its path.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/path_split.h"
#include "platform/byte_search.h"
#include "platform/letter_case.h"

namespace tallier {

// upper_view(file_name(path), buffer): the file name of `path` with its
// letters a-z upper-cased, a view into the path when it has none. Nearly
// every name is shorter than a block and follows its separator within the
// path's last block: then that one block gives both, the last separator and
// the small letters after it, where the cut and the case test would each
// search the name on their own.
inline std::string_view upper_file_name(std::string_view path, std::string& buffer) {
  constexpr size_t block = sizeof(byte_block);
  if (path.size() >= block) {
    const byte_block bytes = load_block(path.data() + path.size() - block);
    const uint32_t separators = bits_of(equal_to(bytes, '\\') | equal_to(bytes, '/'));
    if (separators != 0) {
      const int after = 32 - std::countl_zero(separators);  // the bit after the last separator
      const std::string_view name = path.substr(path.size() - block + static_cast<size_t>(after));
      const uint32_t small = bits_of(within(bytes, 'a', 'z')) >> after;
      return small == 0 ? name : upper_view(name, buffer);
    }
  }
  return upper_view(file_name(path), buffer);
}

}  // namespace tallier
