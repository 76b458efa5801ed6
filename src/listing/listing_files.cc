#include "listing/listing_files.h"

#include <cerrno>

#include "core/path_split.h"
#include "platform/dos_path.h"
#include "platform/file_links.h"

namespace tallier {
namespace {

// The three renames of a file system without an atomic exchange.
void rename_three_ways(env& e, console& con, const listing_files& f) {
  const io_status to_swap = e.rename_no_replace(f.listing_host, f.swap_host);
  if (!to_swap.ok()) con.err_system("* Rename old list to tempfile", to_swap);
  const io_status to_listing = e.rename_no_replace(f.backup_host, f.listing_host);
  if (!to_listing.ok()) {
    con.err_system("* Rename updated filelist", to_listing);
    if (to_swap.ok()) {
      // The listing's name is free: the old text goes back under it.
      const io_status back = e.rename_no_replace(f.swap_host, f.listing_host);
      if (!back.ok()) con.err_system("* Rename tempfile back to list", back);
      return;
    }
  }
  const io_status to_backup = e.rename_no_replace(f.swap_host, f.backup_host);
  if (!to_backup.ok()) con.err_system("* Rename tempfile to oldlist", to_backup);
}

}  // namespace

listing_files name_listing_files(env& e, std::string& dos_name) {
  std::string dir, name, ext;
  split_path(dos_name, dir, name, ext);
  listing_files f;
  f.listing = dos_name;
  f.backup = dir + name + ".BAK";
  f.swap = dir + "TEMP.SWP";
  f.listing_host = host_path(e, f.listing);
  std::string target;
  f.followed = follow_links(e, f.listing_host, &target);
  if (target.empty() || target == f.listing_host) {
    f.backup_host = host_path(e, f.backup);
    f.swap_host = host_path(e, f.swap);
    return f;
  }
  // The backup of a linked listing takes the name of the file it ends in.
  const size_t slash = target.rfind('/');
  const std::string target_dir =
      slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  f.backup_host = host_entry(e, target_dir, base.substr(0, base.rfind('.')) + ".BAK");
  f.swap_host = host_entry(e, target_dir, "TEMP.SWP");
  f.listing_host = std::move(target);
  return f;
}

bool is_the_listing(const listing_files& f, const std::string& dos_name, const std::string& host_name) {
  return equal_nocase(dos_name, f.listing) || host_name == f.listing_host;
}

void exchange_listing(env& e, console& con, const listing_files& f, bool delete_backups) {
  const io_status exchanged = e.exchange(f.listing_host, f.backup_host);
  if (exchanged.error == EINVAL || exchanged.error == ENOSYS) {
    // The file system cannot exchange: the three renames do it.
    rename_three_ways(e, con, f);
  } else if (!exchanged.ok()) {
    // Any other failure leaves both files as they were.
    con.err_system("* Rename updated filelist", exchanged);
  }
  if (delete_backups) {
    const io_status removed = e.remove(f.backup_host);
    if (!removed.ok()) con.err_system("* Erasing backup file", removed);
  }
}

}  // namespace tallier
