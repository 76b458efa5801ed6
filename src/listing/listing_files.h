// The three files of a listing rewrite: the listing, its backup (which first
// receives the rewritten text) and the swap file of the exchange.
#pragma once

#include <string>

#include "platform/console.h"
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
};

// Names the files of the listing `dos_name`, whose slashes become
// backslashes in place. A listing that is a link stays one: the file it
// ends in is rewritten, with its backup and swap file beside it.
listing_files name_listing_files(env& e, std::string& dos_name);

// True when `dos_name` (on the host `host_name`) is the listing itself.
bool is_the_listing(const listing_files& f, const std::string& dos_name, const std::string& host_name);

// Puts the rewritten text, now in the backup file, in the listing's place and
// the old text under the backup name. The listing is never missing: one
// atomic exchange where the file system has it, else three renames that
// never replace a file, the first undone when the second fails. An exchange
// that fails for another reason than its absence changes nothing. With
// `delete_backups` the backup is removed after.
void exchange_listing(env& e, console& con, const listing_files& f, bool delete_backups);

}  // namespace tallier
