#include "listing/area_walk.h"

#include <algorithm>
#include <memory>
#include <string>

#include "listing/area_dat.h"
#include "platform/dos_path.h"

namespace tallier {
namespace {

// The console shows 40 characters of an area name; the top table keeps 39.
constexpr size_t shown_width = 40;
constexpr size_t current_area_width = 39;

// Reads the record at `offset`; bytes past the end of the file read as zero.
io_status read_area(random_access_file& file, uint64_t offset, area_record& area) {
  size_t got = 0;
  io_status status = file.read_at(offset, area.size(), area.data(), &got);
  std::fill(area.begin() + static_cast<std::ptrdiff_t>(std::min(got, area.size())), area.end(), '\0');
  return status;
}

// One area: its dotted name for the console, the top-ignore list (area name
// or listing path) and the exclusion list (listing path or area name).
listing_job area_listing(const settings& s, std::string_view filesbbs, std::string_view areaname) {
  listing_job job;
  job.listing.assign(filesbbs);
  job.area.assign(areaname.substr(0, current_area_width));
  job.shown.assign(areaname);
  job.shown.resize(shown_width, '.');
  job.feeds_top = !on_list(s.top_ignored, {job.area, job.listing});
  job.excluded = on_list(s.excluded, {filesbbs, areaname});
  return job;
}

}  // namespace

area_walk area_listings(env& e, console& con, const settings& s) {
  area_walk walk;
  std::vector<listing_job>& jobs = walk.jobs;
  std::unique_ptr<random_access_file> file;
  const std::string host = host_path(e, s.area_file);
  io_status status = e.open_random(host, &file);
  uint64_t size = 0;
  if (status.ok()) status = file->size(&size);
  if (!status.ok()) {
    report_file_error(con, e, "* Unable to open Max AREA file", s.area_file, host, status);
    return walk;
  }
  area_record area;
  if (size > 0 && !(status = read_area(*file, 0, area)).ok()) {
    report_file_error(con, e, "* Unable to read Max AREA file", s.area_file, host, status);
    return walk;
  }
  // Steps of 0 would visit the first record without end.
  const uint16_t record_length = size > 0 ? area_struct_len(area) : 1;
  if (record_length == 0) {
    con.err("* Record length 0 in Max AREA file: %s\n", s.area_file.c_str());
    return walk;
  }
  std::string listing;
  for (uint64_t offset = 0; offset < size; offset += record_length) {
    if (offset > 0 && !(status = read_area(*file, offset, area)).ok()) {
      report_file_error(con, e, "* Unable to read Max AREA file", s.area_file, host, status);
      return walk;
    }
    const std::string_view directory = area_files_directory(area);
    if (directory.empty()) continue;
    const std::string_view own_listing = area_listing_path(area);
    listing.assign(own_listing.empty() ? directory : own_listing);
    if (listing.back() == '\\') listing += s.default_listing;
    jobs.push_back(area_listing(s, listing, area_name(area)));
  }
  // Without a file area the downloads of the night would reach no listing.
  walk.whole = !jobs.empty();
  if (!walk.whole) con.err("* No file area in Max AREA file: %s\n", s.area_file.c_str());
  return walk;
}

}  // namespace tallier
