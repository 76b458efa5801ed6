/*
 * Turns a journal into text and back. Writing runs one sequence of records twice, first only to
 * count the bytes, then to fill a string reserved to that size, and closes with the checksum line.
 * Reading tells the earlier header apart, checks the last line against a sum of everything before
 * it, and only then parses the records. Both directions share the tags and field counts, so a
 * change to a record's fields or their order must be made in both.
 */
#include "commit/journal.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace tallier {
namespace {

constexpr std::string_view header = "TALLIER journal 2\n";
constexpr std::string_view first_header = "TALLIER journal 1\n";
constexpr std::string_view end_tag = "end ";

// Bytes are taken as unsigned, because a sign-extended char above 127 would flip the upper bits of
// `h` too. The product wraps modulo 2^64.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Writes records to `out`, or with no `out` only counts their bytes (so
// that the text can be made in one allocation of its size).
class record_writer {
 public:
  explicit record_writer(std::string* out) : out_(out) {}

  size_t size() const { return size_; }

  void begin(std::string_view tag, size_t fields) {
    put(tag);
    put(" ");
    put_number(fields);
    put("\n");
  }
  void field(std::string_view bytes) {
    put_number(bytes.size());
    put("\n");
    put(bytes);
    put("\n");
  }
  void field(const file_identity& id) {
    // The four numbers in decimal, blank-separated (each listing has two
    // identities, so these are made without printf's formatting).
    constexpr size_t number_room = 20;  // the digits of any 64-bit number, and a sign
    // Four numbers of at most 20 characters and three blanks take 83 of the 84 bytes;
    // 18446744073709551615 and -9223372036854775808 both have 20.
    char text[4 * (number_room + 1)];
    char* end = text;
    const auto number = [&end](auto value) { end = std::to_chars(end, end + number_room, value).ptr; };
    number(id.device);
    *end++ = ' ';
    number(id.inode);
    *end++ = ' ';
    number(id.size);
    *end++ = ' ';
    number(id.mtime_ns);
    field(std::string_view(text, static_cast<size_t>(end - text)));
  }
  // The string_view is spelled out because a bare literal is a pointer, which would convert to
  // bool first and call this overload again without end.
  void field(bool flag) { field(std::string_view(flag ? "1" : "0")); }
  void write(const pending_write& w) {
    field(w.path);
    field(w.name);
    field(w.text);
    field(w.keeps_counts);
  }

 private:
  void put(std::string_view bytes) {
    size_ += bytes.size();
    if (out_ != nullptr) out_->append(bytes);
  }
  // A number in decimal, made on the stack: the journal has thousands.
  void put_number(size_t value) {
    char digits[20];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    put(std::string_view(digits, static_cast<size_t>(end - digits)));
  }

  std::string* out_;
  size_t size_ = 0;
};

class record_reader {
 public:
  explicit record_reader(std::string_view in) : in_(in) {}

  bool at_end() const { return in_.empty(); }

  // A line without its newline.
  bool line(std::string_view* text) {
    const size_t nl = in_.find('\n');
    if (nl == std::string_view::npos) return false;
    *text = in_.substr(0, nl);
    in_.remove_prefix(nl + 1);
    return true;
  }
  bool begin(std::string_view* tag, size_t* fields) {
    std::string_view text;
    if (!line(&text)) return false;
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    *tag = text.substr(0, blank);
    return number(text.substr(blank + 1), fields);
  }
  // The length line decides where the bytes end, so they may hold newlines themselves: a length of
  // 3 followed by A, a newline and B is one field.
  bool field(std::string* bytes) {
    std::string_view length;
    size_t n = 0;
    if (!line(&length) || !number(length, &n) || in_.size() < n + 1 || in_[n] != '\n') return false;
    bytes->assign(in_.substr(0, n));
    in_.remove_prefix(n + 1);
    return true;
  }
  bool field(file_identity* id) {
    std::string text;
    if (!field(&text)) return false;
    std::string_view rest = text;
    // Each call cuts one number off the front of `rest`. A missing number comes out as empty text
    // and fails; a fifth one leaves `rest` non-empty and fails too.
    return next_number(&rest, &id->device) && next_number(&rest, &id->inode) &&
           next_number(&rest, &id->size) && next_number(&rest, &id->mtime_ns) && rest.empty();
  }
  bool field(bool* flag) {
    std::string text;
    if (!field(&text) || (text != "0" && text != "1")) return false;
    *flag = text == "1";
    return true;
  }
  bool field(uint64_t* value) {
    std::string text;
    return field(&text) && number(std::string_view(text), value);
  }
  bool read(pending_write* w) {
    return field(&w->path) && field(&w->name) && field(&w->text) && field(&w->keeps_counts);
  }

 private:
  // True only when the whole text is one number that fits the type: `12x`, an empty text and an
  // overflow are refused.
  template <typename T>
  static bool number(std::string_view text, T* value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
  }
  // The next blank-separated number of `rest`.
  template <typename T>
  static bool next_number(std::string_view* rest, T* value) {
    const size_t blank = rest->find(' ');
    const std::string_view text = rest->substr(0, blank);
    rest->remove_prefix(blank == std::string_view::npos ? rest->size() : blank + 1);
    return number(text, value);
  }

  std::string_view in_;
};

// Written as the count in a record's first line and compared on reading. The ledger shares
// `write_fields` because it goes through the same method as a write.
constexpr size_t place_fields = 3;
constexpr size_t exchange_fields = 10;
constexpr size_t write_fields = 4;
constexpr size_t append_fields = 4;

}  // namespace

std::string encode_journal(const journal& j) {
  // Run twice, so it must give the same bytes both times. The ledger is written even when empty,
  // because the reader refuses a journal without one.
  const auto write_records = [&j](record_writer& w) {
    w.begin("place", place_fields);
    w.field(j.place.path);
    w.field(j.place.directory);
    w.field(j.place.drives);
    for (const pending_exchange& x : j.exchanges) {
      w.begin("exchange", exchange_fields);
      w.field(x.listing);
      w.field(x.backup);
      w.field(x.swap);
      w.field(x.prepared);
      w.field(x.listing_name);
      w.field(x.backup_name);
      w.field(x.old_listing);
      w.field(x.new_listing);
      w.field(x.remove_backup);
      w.field(x.owed);
    }
    for (const pending_write& x : j.writes) {
      w.begin("write", write_fields);
      w.write(x);
    }
    for (const pending_append& x : j.appends) {
      w.begin("append", append_fields);
      w.field(x.path);
      w.field(x.name);
      w.field(x.text);
      // Turned into text here: a plain integer would convert to bool and be written as 1 or 0,
      // losing the size.
      w.field(std::string_view(std::to_string(x.size_before)));
    }
    w.begin("ledger", write_fields);
    w.write(j.ledger);
  };
  // The journal holds the whole top lists: it is made in one piece of its
  // size, not grown.
  record_writer counted(nullptr);
  write_records(counted);
  constexpr size_t sum_line = 17;  // 16 hex digits and a newline
  std::string out;
  out.reserve(header.size() + counted.size() + end_tag.size() + sum_line);
  out.append(header);
  record_writer w(&out);
  write_records(w);
  char sum[32];
  // Summed before the end tag goes in, so that the sum covers just the header and the records.
  std::snprintf(sum, sizeof sum, "%016" PRIx64 "\n", fnv1a(out));
  out.append(end_tag);
  out += sum;
  return out;
}

namespace {

// True only for a matching checksum, a place record first, known tags with their exact field
// counts, and one ledger. On failure `j` may be left half filled.
bool decode_records(std::string_view text, journal* j) {
  // The checksum line is the last one; everything before it is summed.
  if (!text.starts_with(header) || text.back() != '\n') return false;
  // The search starts before the final newline and so finds the one that ends the body. The header
  // alone has no earlier newline and is refused; a longer text gives a `body` that holds at least
  // the header, which the cut below needs.
  const size_t last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
  if (last == std::string_view::npos) return false;
  const std::string_view body = text.substr(0, last + 1);
  char sum[32];
  std::snprintf(sum, sizeof sum, "%016" PRIx64 "\n", fnv1a(body));
  if (text.substr(last + 1) != std::string(end_tag) + sum) return false;

  *j = journal{};
  record_reader r(body.substr(header.size()));
  std::string_view tag;
  size_t fields = 0;
  if (!r.begin(&tag, &fields) || tag != "place" || fields != place_fields ||
      !(r.field(&j->place.path) && r.field(&j->place.directory) && r.field(&j->place.drives))) {
    return false;
  }
  bool ledger = false;
  while (!r.at_end()) {
    if (!r.begin(&tag, &fields)) return false;
    if (tag == "exchange" && fields == exchange_fields) {
      pending_exchange& x = j->exchanges.emplace_back();
      if (!(r.field(&x.listing) && r.field(&x.backup) && r.field(&x.swap) &&
            r.field(&x.prepared) && r.field(&x.listing_name) && r.field(&x.backup_name) && r.field(&x.old_listing) &&
            r.field(&x.new_listing) && r.field(&x.remove_backup) && r.field(&x.owed))) {
        return false;
      }
    } else if (tag == "write" && fields == write_fields) {
      if (!r.read(&j->writes.emplace_back())) return false;
    } else if (tag == "append" && fields == append_fields) {
      pending_append& x = j->appends.emplace_back();
      if (!(r.field(&x.path) && r.field(&x.name) && r.field(&x.text) && r.field(&x.size_before))) return false;
    } else if (tag == "ledger" && fields == write_fields && !ledger) {
      if (!r.read(&j->ledger)) return false;
      ledger = true;
    } else {
      return false;
    }
  }
  return ledger;
}

}  // namespace

journal_text decode_journal(std::string_view text, journal* j) {
  // Asked first, since the record decoder would call such a text damaged for its header. `j` is
  // left untouched here.
  if (text.starts_with(first_header)) return journal_text::earlier_version;
  if (!decode_records(text, j)) return journal_text::damaged;
  return journal_text::whole;
}

}  // namespace tallier
