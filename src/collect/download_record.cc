/*
 * Appends each counted entry to one growing string as a finished line, so that a cut at an earlier
 * size drops whole lines.
 */
#include "collect/download_record.h"

#include <cstdio>

namespace tallier {
namespace {

constexpr size_t name_width = 12;

}  // namespace

void download_record::add(const tm_record& when, std::string_view name, std::string_view log) {
  char time[64];
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d  ", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  text_ += time;
  text_ += name;
  if (name.size() < name_width) text_.append(name_width - name.size(), ' ');
  text_ += "  ";
  text_ += log;
  text_ += "\r\n";
}

}  // namespace tallier
