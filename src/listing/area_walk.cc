#include "listing/area_walk.h"

#include <algorithm>
#include <memory>
#include <string>

#include "listing/area_dat.h"
#include "listing/area_visit.h"
#include "platform/dos_path.h"
#include "core/pad.h"

namespace tallier {
namespace {

// The console shows 40 characters of an area name; the top table keeps 39.
constexpr size_t shown_width = 40;
constexpr size_t current_area_width = 39;

// Reads the record at `offset`; bytes past the end of the file read as zero.
io_status read_area(random_access_file& file, uint64_t offset, area_record& area) {
  size_t got = 0;
  io_status s = file.read_at(offset, area.size(), area.data(), &got);
  std::fill(area.begin() + static_cast<std::ptrdiff_t>(std::min(got, area.size())), area.end(), '\0');
  return s;
}

}  // namespace

bool parse_areadat(listing_run& run) {
  const std::string& areadat = run.s.cfg.areadat;
  std::unique_ptr<random_access_file> file;
  io_status s = run.e.open_random(host_path(run.e, areadat), &file);
  uint64_t size = 0;
  if (s.ok()) s = file->size(&size);
  if (!s.ok()) {
    run.con.err_system("* Unable to open Max AREA file", s);
    explain_unopened(run.con, run.e, areadat, s);
    return false;
  }
  area_record area;
  if (size > 0 && !(s = read_area(*file, 0, area)).ok()) {
    run.con.err_system("* Unable to read Max AREA file", s);
    return false;
  }
  // Steps of 0 would visit the first record without end.
  const uint16_t slen = size > 0 ? area_struct_len(area) : 1;
  if (slen == 0) {
    run.con.err("* Record length 0 in Max AREA file: %s\n", areadat.c_str());
    return false;
  }
  bool file_area = false;
  std::string filesbbs;
  for (uint64_t offset = 0; offset < size; offset += slen) {
    if (offset > 0 && !(s = read_area(*file, offset, area)).ok()) {
      run.con.err_system("* Unable to read Max AREA file", s);
      return false;
    }
    const std::string_view filepath = area_filepath(area);
    if (filepath.empty()) continue;
    file_area = true;
    const std::string_view listing = area_filesbbs(area);
    filesbbs.assign(listing.empty() ? filepath : listing);
    if (filesbbs.back() == '\\') filesbbs += run.s.cfg.default_list;
    process_area(run, filesbbs, area_name(area));
  }
  // Without a file area the downloads of the night would reach no listing.
  if (!file_area) run.con.err("* No file area in Max AREA file: %s\n", areadat.c_str());
  return file_area;
}

void process_area(listing_run& run, std::string_view filesbbs, std::string_view areaname) {
  std::string aname(areaname);
  run.state.current_area.assign(areaname.substr(0, current_area_width));
  pad(aname, shown_width, '.');
  const std::string filename(filesbbs);
  const area_lists& lists = run.s.ignore;
  visit_listing(run, aname, filename, on_list(lists.toparea, {run.state.current_area, filename}),
                on_list(lists.filearea, {filesbbs, areaname}));
}

}  // namespace tallier
