// Maps the DOS paths of the board onto host paths.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/directory_readings.h"
#include "platform/env.h"
#include "platform/letter_case.h"

namespace tallier {

// "\" and "/" separate directories; a drive "X:" becomes $TALLIER_DRIVE_X
// (or is dropped while no such variable is set at all); a rooted path lies
// on drive C; a relative path stays relative to the current directory.
// "." and ".." are taken one component at a time as DOS takes them: ".." at
// the root of a drive stays there, so no path leaves its drive's directory.
// A relative path climbs no higher than the directory of the drive that
// holds the current directory, or than the current directory itself when
// no mapped drive holds it. Each component that does
// not exist as spelt takes the first entry of its directory, in byte order,
// that is equal ignoring case; so does the name of a file about to be
// created. A path on a drive without a variable, while others have one, is
// refused: it maps to "", which nothing can open.
std::string host_path(env& e, std::string_view dos_path);

// The drive letter of a DOS path (upper case), 'C' for a rooted one, 0 for
// a relative one; and the environment variable that maps a drive.
char drive_of(std::string_view dos_path);
std::string drive_variable(char drive);

// A host path with its directory resolved to an absolute one (a relative
// path is the current directory's); as given when the directory cannot be
// resolved.
std::string absolute_host_path(env& e, const std::string& host);

// Whether two DOS paths name the same file as texts: letter case ignored,
// "\\" and "/" alike (a log configured by hand with "/" is the log the
// nightly run names with "\\").
bool same_dos_path(std::string_view a, std::string_view b);

// host_path of `dos_path`, whose last component is a name, followed by the
// host paths of `siblings`: other names in the directory of that name, each
// spelt as host_path spells a component. The directory is read once for
// them all; the directories on the way to it are looked up in `readings`.
// A path that ends in no name gives empty siblings.
std::vector<std::string> host_paths_beside(env& e, directory_readings& readings, std::string_view dos_path,
                                           std::initializer_list<std::string_view> siblings);

// The entries `names` of the host directory `dir`, each spelt as host_path
// spells a component; the directory is read once for them all.
std::vector<std::string> host_entries(env& e, const std::string& dir,
                                      std::initializer_list<std::string_view> names);

// After an error line that names the file `dos_path`: the one line on the
// standard error stream that says what was tried, "  <host path>: <reason>".
// While no drive has its variable, a path with a drive or a root ends it
// with the variable that would map that drive; a path on a drive refused
// for want of its variable (nothing was tried) names that variable instead.
// `then`, when given, ends the line: what follows from the error.
void explain_file_error(console& con, env& e, std::string_view dos_path,
                        std::string_view host_tried, const io_status& status,
                        std::string_view then = {});

// "<message>: <system text>", then the line of explain_file_error.
void report_file_error(console& con, env& e, std::string_view message, std::string_view dos_path,
                       std::string_view host_tried, const io_status& status);

}  // namespace tallier
