/*
 * Picks single fields out of a raw area record at fixed byte offsets. The text results are views
 * into the caller's record, so they hold only until it is refilled or destroyed.
 */
#include "listing/area_dat.h"

#include <cstring>

namespace tallier {
namespace {

constexpr size_t struct_len_offset = 4;
constexpr size_t name_offset = 8;
constexpr size_t name_size = 40;
constexpr size_t filepath_offset = 398;
constexpr size_t filesbbs_offset = 638;
constexpr size_t path_size = 80;

std::string_view text_field(const area_record& area, size_t offset, size_t size) {
  const char* start = area.data() + offset;
  const void* nul = std::memchr(start, '\0', size);
  // Without a NUL the field is full and its whole size counts: a name of 40 characters comes back
  // entire.
  return {start, nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : size};
}

}  // namespace

uint16_t area_struct_len(const area_record& area) {
  const auto low = static_cast<unsigned char>(area[struct_len_offset]);
  const auto high = static_cast<unsigned char>(area[struct_len_offset + 1]);
  // Low byte first: 0x60 then 0x04 gives 0x0460, or 1120.
  return static_cast<uint16_t>(low | (high << 8));
}

std::string_view area_name(const area_record& area) { return text_field(area, name_offset, name_size); }

std::string_view area_files_directory(const area_record& area) {
  return text_field(area, filepath_offset, path_size);
}

std::string_view area_listing_path(const area_record& area) {
  return text_field(area, filesbbs_offset, path_size);
}

}  // namespace tallier
