#include "listing/listing_files.h"

#include "core/path_split.h"
#include "platform/dos_path.h"
#include "platform/file_links.h"
#include "platform/host_directory.h"

namespace tallier {

listing_files name_listing_files(env& e, directory_readings& readings, std::string& dos_name) {
  std::string dir, name, ext;
  split_path(dos_name, dir, name, ext);
  listing_files f;
  f.listing = dos_name;
  f.backup = dir + name + ".BAK";
  f.swap = dir + "TEMP.SWP";
  const std::string_view last = file_name(f.listing);
  if (last.empty() || last == "." || last == "..") {
    f.listing_host = host_path(e, f.listing);
    f.backup_host = host_path(e, f.backup);
    f.swap_host = host_path(e, f.swap);
  } else {
    // The three share the listing's directory: it is mapped once, and read
    // once for the last names of all three.
    auto hosts = host_paths_beside(e, readings, f.listing, {file_name(f.backup), "TEMP.SWP"});
    f.listing_host = std::move(hosts[0]);
    f.backup_host = std::move(hosts[1]);
    f.swap_host = std::move(hosts[2]);
  }
  std::string target;
  f.followed = follow_links(e, f.listing_host, &target, &f.named);
  if (target.empty() || target == f.listing_host) return f;
  // The backup of a linked listing takes the name of the file it ends in.
  const std::string target_dir(host_directory(target));
  const std::string_view base = host_file_name(target);
  const std::string backup_name = std::string(base.substr(0, base.rfind('.'))) + ".BAK";
  auto hosts = host_entries(e, target_dir, {backup_name, "TEMP.SWP"});
  f.backup_host = std::move(hosts[0]);
  f.swap_host = std::move(hosts[1]);
  f.listing_host = std::move(target);
  return f;
}

bool is_the_listing(const listing_files& f, const std::string& dos_name, const std::string& host_name) {
  return equal_nocase(dos_name, f.listing) || host_name == f.listing_host;
}

}  // namespace tallier
