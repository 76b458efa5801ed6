// The commit of a run: everything a run that changes the board hands over,
// filled in by the run and applied once, through the journal, so that a run
// killed on the way is finished by the next one and no download is counted
// twice or lost.
//
// The files of the commit stand beside the status file (commit_files.h); the
// journal's format is journal.h; the steps that make and finish its changes
// are commit.h; the download log's append is log_append.h.
//
// Invariants. They hold for every run that commits (neither test mode nor
// no update) unless one says otherwise. Their numbers stay as they are: a new
// one takes the next number.
//
// The lock and the journal found
//  1. The lock, the journal and the ledger are TALLIER.LCK, TALLIER.JNL and
//     TALLIER.OWE in the directory of the status file; of the file its links
//     end in when it is a link (26).
//  2. Every run (test mode, no update and strip included) takes the lock,
//     without waiting, before it reads the journal, the ledger or a log, and
//     holds it to its end: every run writes a top list, which must show the
//     counts the listings hold. A run that finds it held, or cannot take it,
//     changes nothing and ends with exit status 1.
//  3. A journal found under the lock is finished (11 to 22) before the
//     ledger and the logs are read. One that cannot be read, or whose
//     changes that keep counts cannot all be made (18), ends the run with
//     exit status 2 before anything is counted. One that is not whole (9),
//     of the version before, or written in another directory (27) ends the
//     run the same way and stays (28).
//  4. The new files a killed run left (their temporary names:
//     platform/temporary_files.h) are removed under the lock, only when the
//     lock's mark says its last holder did not come to its end and no
//     journal stands; only regular files of the effective user, and only in
//     the directories of the files the run writes (after their links): the
//     journal, the status file, the top lists and the listings.
//  5. A ledger that exists and cannot be read as this user's private file
//     ends the run with exit status 2 before the logs are read.
//
// What is durable before what. A power loss keeps only what was flushed: a
// file's text once the file is flushed, a name (made, renamed, exchanged or
// removed) once its directory is flushed. Each flush below protects the
// step after it; tests/fault/power_cut_test.cc loses the power before each
// change and flush of a run, and checks their order by these numbers.
//  6. The new text of a listing goes to a new file of a unique name beside
//     its backup (never a link, never a file that was there), with the
//     listing's permission bits (and, run as root, its owner and group); its
//     writeback starts when it is written. While the listings are rewritten nothing is renamed,
//     replaced or removed at a listing's, backup's or swap file's name.
//  7. Every prepared file is flushed, and then the directory of each, before
//     the journal is written: a journal never names a file that a power loss
//     can take away. One that cannot be flushed is removed and left out of
//     the journal: its listing keeps its old text and its counts go to the
//     ledger's text (10).
//  8. The journal is written whole to a new private file (mode 0600) beside
//     TALLIER.JNL, flushed and closed, then renamed over TALLIER.JNL, and its
//     directory is flushed after the rename (before the rename returns), so
//     that a power loss leaves either no journal or the whole one. No file
//     the journal names (listing, backup, swap file, top list, status file,
//     download log, ledger) changes before that. When the journal cannot be written, its
//     new file and the prepared files are removed, nothing changes, and the
//     run ends with exit status 2.
//  9. A journal is whole or damaged: its header line (with the format's
//     version), the place record first, records of known tags and field
//     counts, exactly one ledger record and a last line with the checksum of
//     every byte before it. It is renamed into place only when whole (8), so
//     any other text is a damaged record of a run, never "no run" (28).
// 10. The journal holds every change whole: each exchange with the identity
//     of the listing as it was read and of the prepared file, each written
//     file's whole text, each appended text with the size of its log before
//     it, and the ledger's text as the run leaves it (without the sections
//     of the listings whose prepared text took their owed counts, with those
//     of the listings that were not rewritten or whose prepared file could
//     not be flushed). What is applied is what was
//     written: the run applies the records it wrote, a later run the same
//     records read back.
//
// The order of the changes
// 11. The exchanges come first, in the journal's order. The prepared file is
//     renamed over the backup, then the listing and the backup are exchanged
//     in one step where the file system can, else renamed three ways through
//     the swap file (listing to swap, backup to listing, swap to backup).
// 12. A failed step never leaves a listing's name empty: when the second of
//     the three renames fails after the first was made, the first is undone.
//     A run killed between them leaves the old text in the swap file and the
//     new at the backup's name, for the next run to finish (18).
// 13. The one-step renames of the exchanges leave their directories
//     unflushed; each of the three renames is flushed as it is made. The
//     directory of every listing and backup is flushed once, after all the
//     exchanges and before the first written file.
// 14. With NOBAKFILES the backup is removed once its exchange put the old
//     text there, or while it still holds the new text of an exchange not
//     made; any other file at the backup's name stays.
// 15. The written files follow the exchanges, in order: the top lists, then
//     the status file. Each is written whole to a new file beside it (beside
//     the file a link ends in), and every new file is flushed (side by side)
//     before the first is renamed over its old name; then each is renamed in
//     order, and each directory is flushed once, after the last rename into
//     it. A power loss between two renames of one directory may keep either:
//     the journal still stands and writes both again (22). The status file,
//     which says how far the logs were counted, is so durable only after
//     every exchange is made or owed.
// 16. The download log's lines follow the written files, and the log is
//     flushed, also when it holds every line already: those a killed run
//     added may never have reached the disk. A log that cannot take them
//     holds no counts: the failure is reported and does not keep the journal.
// 17. The ledger is the last change: written as a private file (a new file,
//     flushed, renamed over the old one, its directory flushed) when
//     anything is owed, removed otherwise.
// 18. The journal is removed only when every change that keeps counts is
//     durable: each exchange made or not made (none whose outcome is unknown
//     or whose old text is still in the swap file), the status file written,
//     the ledger written or removed. Otherwise it stays for the next run (3).
//     Its removal is not flushed: a journal that comes back after a crash is
//     applied again (19). Once the system writes its directory back on its
//     own, only the flushes of 13, 15, 16 and 17 keep what the journal did.
//
// What a roll-forward may assume
// 19. Applying a whole journal again makes no change twice, since each step
//     is told made from the files themselves: a listing that is the prepared
//     file (device and inode) was exchanged; a listing that is the version
//     read (device, inode, size and modification time) was not; a listing
//     that is missing while the swap file is the version read and the backup
//     the prepared file stopped within the three renames; a download log
//     that holds a first part of the lines after the recorded size gets only
//     the rest, one that holds them all gets nothing.
// 20. A listing that is neither the version read nor the prepared file, with
//     a backup that is not the listing read (25 then holds), was changed by
//     someone else during the run: it keeps its text, the prepared file is
//     removed and the exchange's counts go to the ledger. So does an
//     exchange whose new text is neither in the prepared file nor at the
//     backup's name.
// 21. A file that can be neither looked at nor found absent leaves its
//     exchange's outcome unknown: the journal stays (18) for a later run to
//     decide.
// 22. Written files and the ledger are whole texts: writing one again is
//     writing it once.
//
// Runs that commit nothing, or less
// 23. A test-mode or no-update run writes no journal, status file, ledger or
//     download log. Test mode writes each listing's new text over its backup
//     and the top lists; a no-update run writes the top lists alone.
// 24. A strip run's journal holds its exchanges and the ledger alone.
// 25. A run that ends without saving (its settings, its set of listings or
//     its status file unknown, or not one listing opened) removes its
//     prepared files and writes no journal, with exit status 2.
//
// What a roll-forward may trust (added with the rules above)
// 26. One lock per status file, whatever name reaches it: a status file that
//     is a link has its lock, journal and ledger beside the file the link
//     ends in, so two configurations that name it by its link and by its
//     target never run at once.
// 27. A journal belongs to the directory it was written in: it records its
//     host path, the identity (device and inode) of its directory and the
//     drive variables of the run. Found in another directory (a copy of the
//     board) it touches nothing; found in the same directory under another
//     path (the board moved, its drive variable with it), each of its paths
//     below a drive's old root goes below that drive's root now, the owed
//     ledger's listing names too, and it is finished there.
// 28. A journal that is not whole, of the version before or of another
//     directory is never ignored or removed: the run stops with exit status
//     2 before anything is counted and says on standard error what it is and
//     what the sysop can do (the listings, their backups, the status file).
// 29. A listing that is neither the version read nor the prepared file while
//     its backup is the listing read (device and inode) was exchanged and
//     replaced since (saved anew from an editor): the exchange counts as
//     made and nothing is owed.
// 30. A lock's mark is written over the old one and only then cut to its
//     length, so a kill between the two never leaves it empty: a mark that
//     is not empty says the last holder did not come to its end (4).
// 31. A log's saved time never moves backwards: a pass whose last entry lies
//     before the saved time (the clock or the log went back) keeps the later
//     of the saved time and its latest counted entry, says so on standard
//     error and ends the run with exit status 2. The same log is the same
//     log whatever its separators and letter case.
// 32. The download log is written through the links a status file's are,
//     no other: a link that someone else planted is refused.
// 33. A listing file with more than one name (hard link) is refused before
//     anything is written: its counts are owed and the run ends with exit
//     status 2.
// 34. The ledger is read past blanks and tabs at the ends of its lines; a
//     section with a line that cannot be read is kept as it stands, unpaid,
//     reported on standard error, and the run ends with exit status 2.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "commit/commit_files.h"
#include "commit/journal.h"
#include "core/outcome.h"
#include "core/owed_ledger.h"
#include "platform/console.h"
#include "platform/env.h"

namespace tallier {

// What a run that commits changes, as the run hands it over.
struct commit_plan {
  // The prepared listings, made durable (7) and exchanged (11) in order.
  std::vector<pending_exchange> exchanges;
  // Written after the exchanges, in order: the top lists, then the status
  // file (15).
  std::vector<pending_write> writes;
  // Lines for the download log (16).
  std::vector<pending_append> appends;
  // Ledger sections of the listings owed the counts of this run.
  std::string owed;
  // The listings whose owed counts went into their prepared text: their
  // sections leave the ledger.
  std::set<std::string> settled;
};

// Applies the plan: makes the prepared files durable, writes the journal and
// makes its changes in order (7 to 18), over `ledger`, the owed counts read
// at the start. Went on when something failed or counts are owed; `*owed`
// receives what is owed after the run.
outcome commit_run(env& e, console& con, const commit_files& files, const owed_ledger& ledger,
                   commit_plan plan, owed_ledger* owed);

}  // namespace tallier
