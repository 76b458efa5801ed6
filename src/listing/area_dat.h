// The records of the Maximus area file AREA.DAT: 1120 bytes, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallier {

constexpr size_t area_record_size = 1120;

// One record as read; bytes beyond the end of the file are zero.
using area_record = std::array<char, area_record_size>;

// The record length the file uses, from its first record.
uint16_t area_struct_len(const area_record& area);

// The text fields used: each ends at its first NUL byte or at the end of
// the field. The area's name; the directory of its files (empty for an area
// without files); and the path of its listing when it is not the default
// listing in that directory (empty then).
std::string_view area_name(const area_record& area);
std::string_view area_files_directory(const area_record& area);
std::string_view area_listing_path(const area_record& area);

}  // namespace tallier
