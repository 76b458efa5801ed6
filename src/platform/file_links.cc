#include "platform/file_links.h"

#include <cerrno>

#include "platform/host_directory.h"

namespace tallier {
namespace {

// As many links as the system follows in one path.
constexpr int max_links = 40;

}  // namespace

io_status follow_links(env& e, const std::string& path, std::string* target,
                       std::optional<file_identity>* named) {
  std::string text;
  uint32_t owner = 0;
  file_identity identity;
  io_status status = e.read_link(path, &text, &owner, named != nullptr ? &identity : nullptr);
  // Most names are no links: the look at the name itself says so.
  if (status.error == EINVAL) {
    if (named != nullptr) *named = identity;
    *target = path;
    return {};
  }
  file_attributes end;
  if (!e.attributes(path, &end).ok() || !end.regular) {
    *target = path;
    return {};
  }
  std::string current = path;
  for (int hop = 0; hop < max_links; ++hop) {
    if (hop > 0) status = e.read_link(current, &text, &owner);
    if (status.error == EINVAL) {
      *target = std::move(current);
      return {};
    }
    if (!status.ok()) return status;
    if (owner != 0 && owner != end.owner) return io_status{io_status::untrusted_link};
    if (text.empty() || text[0] != '/') {
      text.insert(0, host_directory(current));
    }
    current = std::move(text);
  }
  return io_status{ELOOP};
}

}  // namespace tallier
