// The journal of a run: everything the run will change, written whole and
// durable before the first change, so that a run killed on the way is
// finished by the next one and nothing is done twice or lost.
//
// The file holds a header line, records and a last line with a checksum of
// everything before it:
//
//   TALLIER journal 2
//   <tag> <number of fields>
//   <length of field 1>
//   <bytes of field 1>
//   ...
//   end <FNV-1a 64 of all bytes before this line, 16 hex digits>
//
// Each field is its length in decimal on a line of its own, then that many
// bytes and a newline. The first record is "place" (where the journal was
// written), then come "exchange" (a listing and its prepared new text),
// "write" (a file replaced by a text), "append" (lines added to the download
// log) and "ledger" (the owed counts). A journal is renamed into place only
// when whole: one that does not end in a matching checksum, or that holds
// anything else, is a damaged record of a run (or one of another version),
// never "no run". Further kinds of change are further tags with their own
// fields; a reader that does not know a tag refuses the journal rather than
// finish only part of it. The header's number is the version of the format:
// a journal of version 1 (which had no place) is told apart and refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/pending_exchange.h"
#include "platform/env.h"

namespace tallier {

// A file whose whole new text is known.
struct pending_write {
  std::string path;  // host path
  std::string name;  // as the console shows it
  std::string text;  // written as DOS text
  // The counts of the run depend on it (the status file, the ledger): while
  // it cannot be written the journal stays, for the next run to finish.
  bool keeps_counts = false;
};

// Lines to add to the end of a log (the download log, DLLOG), once: the
// log's size when the run recorded them tells a later run what of them is
// there already.
struct pending_append {
  std::string path;  // host path
  std::string name;  // as the console shows it
  std::string text;  // the bytes to add, as the file holds them
  uint64_t size_before = 0;
};

// Where the journal was written: its host path, the identity of its
// directory and the drive variables of the run ("X <root>" lines), so that
// a later run can tell a journal found in the board moved elsewhere (the
// same directory under another path: its paths move with the drives' roots)
// from one found in a copy of the board (another directory, whose files are
// not those the journal speaks of).
struct journal_place {
  std::string path;
  file_identity directory;
  std::string drives;
};

struct journal {
  journal_place place;
  std::vector<pending_exchange> exchanges;
  // Written in order, after the exchanges: the top lists, then the status
  // file.
  std::vector<pending_write> writes;
  // Added after the writes.
  std::vector<pending_append> appends;
  // The owed ledger: its text before the owed text of exchanges not made is
  // added; the file is removed when the whole is empty.
  pending_write ledger;
};

// The text of the journal, checksum line included.
std::string encode_journal(const journal& j);

enum class journal_text { whole, damaged, earlier_version };
// Reads the journal of `text`; `j` is unspecified unless it is whole.
journal_text decode_journal(std::string_view text, journal* j);

}  // namespace tallier
