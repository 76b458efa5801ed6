// The three files of a listing rewrite: the listing, its backup (which first
// receives the rewritten text) and the swap file of the exchange.
#pragma once

#include <optional>
#include <string>

#include "platform/directory_readings.h"
#include "platform/env.h"

namespace tallier {

struct listing_files {
  // DOS names, as the console shows them.
  std::string listing;
  std::string backup;  // directory + name + ".BAK"
  std::string swap;    // directory + "TEMP.SWP"
  // The same on the host.
  std::string listing_host;
  std::string backup_host;
  std::string swap_host;
  // Whether the links of the listing could be followed.
  io_status followed;
  // The listing's identity, when the look that found it no link gave it.
  std::optional<file_identity> named;
};

// Names the files of the listing `dos_name`, whose slashes become
// backslashes in place. A listing that is a link stays one: the file it
// ends in is rewritten, with its backup and swap file beside it. The
// directories on the way to the listing's own are looked up in `readings`.
listing_files name_listing_files(env& e, directory_readings& readings, std::string& dos_name);

// True when `dos_name` (on the host `host_name`) is the listing itself.
bool is_the_listing(const listing_files& f, const std::string& dos_name, const std::string& host_name);

}  // namespace tallier
