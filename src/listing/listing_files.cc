#include "listing/listing_files.h"

#include "core/path_split.h"
#include "platform/dos_path.h"

namespace tallier {

listing_files name_listing_files(env& e, std::string& updatefname) {
  std::string dir, name, ext;
  pathsplit(updatefname, dir, name, ext);
  listing_files f;
  f.listing = updatefname;
  f.backup = dir + name + ".BAK";
  f.swap = dir + "TEMP.SWP";
  f.listing_host = host_path(e, f.listing);
  f.backup_host = host_path(e, f.backup);
  f.swap_host = host_path(e, f.swap);
  return f;
}

bool is_the_listing(const listing_files& f, const std::string& dos_name, const std::string& host_name) {
  return equal_nocase(dos_name, f.listing) || host_name == f.listing_host;
}

}  // namespace tallier
