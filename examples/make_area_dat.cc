// Writes the Maximus area file of the sample board (examples/board/MAX/AREA.DAT).
//
//   make_area_dat OUTPUT
//
// Each area is one record of 1120 bytes. TALLIER reads only the record
// length (offset 4; the first record's is used), the name (offset 8), the
// file path (offset 398) and the listing (offset 638); a few other fields are
// filled the way a board fills them. Integers are little-endian, texts end at
// their first NUL byte.
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t record_size = 1120;

struct area {
  std::string_view name;
  std::string_view msgpath;   // message base; empty for a file-only area
  std::string_view filepath;  // download directory; empty for a message-only area
  std::string_view uppath;
  std::string_view filesbbs;  // listing; empty means filepath + FILES.BBS
  std::uint16_t priv;
};

// The areas of the sample board, in the order the board lists them.
constexpr area areas[] = {
    {"Utilities", "", "C:\\FILES\\UTILS\\", "C:\\FILES\\UPLOADS\\", "", 10},
    {"Sysop chat", "C:\\MAX\\MSG\\CHAT\\", "", "", "", 10},
    {"Games", "", "C:\\FILES\\GAMES\\", "C:\\FILES\\UPLOADS\\", "", 10},
    {"Nodelists", "", "C:\\FILES\\NODELIST\\", "C:\\FILES\\UPLOADS\\",
     "C:\\MAX\\LISTS\\NODELIST.BBS", 10},
    {"Uploads", "", "C:\\FILES\\UPLOADS\\", "C:\\FILES\\UPLOADS\\", "", 10},
    {"Old files", "", "C:\\FILES\\OLD\\", "C:\\FILES\\UPLOADS\\", "", 30},
};

constexpr bool texts_fit() {
  for (const area& a : areas) {
    if (a.name.size() >= 40 || a.msgpath.size() >= 80 || a.filepath.size() >= 80 ||
        a.uppath.size() >= 80 || a.filesbbs.size() >= 80) {
      return false;
    }
  }
  return true;
}
static_assert(texts_fit(), "an area text does not fit its field");

void put16(std::vector<unsigned char>& r, std::size_t at, std::uint16_t v) {
  r[at] = static_cast<unsigned char>(v & 0xFF);
  r[at + 1] = static_cast<unsigned char>(v >> 8);
}

// A text field: the text, then the NUL bytes the record starts with. The
// texts of the table fit their fields with their NUL (checked above).
void put_text(std::vector<unsigned char>& r, std::size_t at, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) r[at + i] = static_cast<unsigned char>(text[i]);
}

std::vector<unsigned char> record(const area& a, std::uint16_t number) {
  std::vector<unsigned char> r(record_size, 0);
  put16(r, 4, record_size);  // struct_len
  put16(r, 6, number);       // areano
  put_text(r, 8, a.name);
  put_text(r, 50, a.msgpath);
  if (!a.msgpath.empty()) {
    put_text(r, 130, a.name);                             // msgname
    put_text(r, 330, "The Sample Board, Linux edition");  // origin
    put16(r, 392, a.priv);                                // msgpriv
  }
  put_text(r, 398, a.filepath);
  if (!a.filepath.empty()) {
    put_text(r, 478, a.uppath);
    put_text(r, 638, a.filesbbs);
    put16(r, 798, a.priv);  // filepriv
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_area_dat OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::uint16_t number = 1;
  for (const area& a : areas) {
    std::vector<unsigned char> r = record(a, number++);
    if (std::fwrite(r.data(), 1, r.size(), out) != r.size()) break;
  }
  bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0) failed = true;
  if (failed) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
