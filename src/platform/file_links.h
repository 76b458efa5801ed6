// Which file a name of the board stands for when it is a symbolic link.
#pragma once

#include <optional>
#include <string>

#include "platform/env.h"

namespace tallier {

// The file that replacing `path` must rewrite: the regular file at the end
// of its chain of links, so that a link stays a link. A name that is no link,
// or whose links end in nothing or in no regular file, stands for itself.
// A link is followed only when root or the owner of the file it ends in owns
// it; any other link is refused (io_status::untrusted_link), as one that
// someone else planted. With `named`, a name that is no link gives the
// identity of the file it names too, from the look that found it no link.
io_status follow_links(env& e, const std::string& path, std::string* target,
                       std::optional<file_identity>* named = nullptr);

}  // namespace tallier
