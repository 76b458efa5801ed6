// Nothing outside the board is touched, and no input hangs a run or injects
// counts: links planted at the names a run uses, paths that climb out of
// their drive, files that are no regular files, Ctrl-Z inside a listing and
// over-long lines, tried as a hostile user of the board would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "area_dat.h"
#include "board.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string old_listing = dos("EDITOR.ZIP  Full-screen text editor\nUTILS.ARJ  Disk utilities\n");

// A board with one download of EDITOR.ZIP in the user log and one listing,
// run with -d on that listing.
void write_board(const scratch_dir& dir) {
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n"));
  dir.write("FILES/FILES.BBS", old_listing);
}

run_result run_board(const scratch_dir& dir, std::vector<std::string> args,
                     const std::map<std::string, std::string>& env = {}) {
  args.insert(args.begin(), "-dC:\\FILES\\FILES.BBS");
  return run_tallier(dir.path(), args, env);
}

struct stat status_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

bool is_link(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// The files a run writes, by their names below the board.
std::map<std::string, std::string> outputs(const scratch_dir& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : {"FILES/FILES.BBS", "FILES/FILES.BAK", "TALLIER.DAT", "TOPLIST.TXT"}) {
    files[name] = dir.read(name);
  }
  return files;
}

// A file outside the board that a planted link points to: its text and mode
// must never change.
struct victim {
  std::string path;
  std::string text;
};

void expect_untouched(const victim& v) {
  EXPECT_EQ(read_file(v.path), v.text) << v.path;
  const struct stat st = status_of(v.path);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << v.path;
  EXPECT_EQ(st.st_mode & 07777, 0640u) << v.path;
}

struct link_mode {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
};

void PrintTo(const link_mode& m, std::ostream* os) { *os << m.name; }

class planted_links : public testing::TestWithParam<link_mode> {};

// Links at every name a run has used or might use for its new, backup and
// swap files: the run writes what it writes on a clean board, and the files
// they point to keep their text and mode.
TEST_P(planted_links, at_every_name_a_run_might_use_change_nothing_outside) {
  scratch_dir clean;
  write_board(clean);
  const run_result reference = run_board(clean, GetParam().args, GetParam().env);

  scratch_dir dir, outside;
  write_board(dir);
  const std::vector<std::string> names = {"FILES/FILES.BAK",     "FILES/TEMP.SWP",
                                          "FILES/FILES.BAK.new", "TALLIER.DAT.new",
                                          "TOPLIST.TXT.new",     "FILES/FILES.BBS.new"};
  std::vector<victim> victims;
  for (size_t i = 0; i < names.size(); ++i) {
    victim v{outside.at("victim" + std::to_string(i)), "victim " + std::to_string(i) + "\n"};
    outside.write("victim" + std::to_string(i), v.text);
    fs::permissions(v.path, static_cast<fs::perms>(0640));
    fs::create_symlink(v.path, dir.at(names[i]));
    victims.push_back(v);
  }
  const run_result r = run_board(dir, GetParam().args, GetParam().env);
  for (const victim& v : victims) expect_untouched(v);

  std::map<std::string, std::string> want = outputs(clean);
  if (GetParam().env.count("TALLIER_NO_EXCHANGE") != 0) {
    // The name of the swap file is taken: no rename is made, the listing
    // keeps its old text and its counts are owed.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(dir.exists("TALLIER.OWE"));
    // Only this user may write what a later run adds to a listing.
    EXPECT_EQ(status_of(dir.at("TALLIER.OWE")).st_mode & 07777, 0600u);
    // Exit status 2 says why, on this run and every later one that cannot
    // pay the counts.
    const std::string owed = "* Counts owed to: " + dir.at("FILES/FILES.BBS") + ", kept in TALLIER.OWE\n";
    EXPECT_TRUE(contains(r.err, owed));
    const run_result again = run_board(dir, GetParam().args, GetParam().env);
    EXPECT_EQ(again.exit_code, 2);
    EXPECT_TRUE(contains(again.err, owed));
    EXPECT_TRUE(contains(r.err, "* Rename old list to tempfile: File exists\n"));
    EXPECT_EQ(dir.read("FILES/FILES.BBS"), old_listing);
    EXPECT_EQ(dir.read("FILES/FILES.BAK"), clean.read("FILES/FILES.BBS"));
    return;
  }
  EXPECT_EQ(r.exit_code, reference.exit_code);
  EXPECT_EQ(r.err, reference.err);
  EXPECT_EQ(outputs(dir), want);
  // Nothing else was left beside the listing.
  const std::vector<std::string> left = dir.list("FILES");
  for (const std::string& name : left) {
    EXPECT_TRUE(name == "FILES.BBS" || name == "FILES.BAK" || is_link(dir.at("FILES/" + name)))
        << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    modes, planted_links,
    testing::Values(link_mode{"normal", {}, {}}, link_mode{"test_mode", {"-t"}, {}},
                    link_mode{"three_renames", {}, {{"TALLIER_NO_EXCHANGE", "1"}}}),
    [](const testing::TestParamInfo<link_mode>& info) { return std::string(info.param.name); });

// The owner of a file as the tests set it: another user than root.
constexpr uid_t bbs_user = 1000;
constexpr gid_t bbs_group = 1000;

// A link that the owner of its file did not make (here another user than
// root, pointing to root's file) is never followed: the run reports it and
// leaves it and its file alone.
TEST(planted_links, made_by_another_user_are_not_followed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a link as another user";
  scratch_dir dir, outside;
  write_board(dir);
  std::vector<victim> victims;
  for (const char* name : {"TALLIER.DAT", "TOPLIST.TXT", "FILES/FILES.BBS"}) {
    victim v{outside.at(fs::path(name).filename().string()), std::string("victim ") + name + "\n"};
    outside.write(fs::path(name).filename().string(), v.text);
    fs::permissions(v.path, static_cast<fs::perms>(0640));
    fs::remove(dir.at(name));
    fs::create_symlink(v.path, dir.at(name));
    ASSERT_EQ(::lchown(dir.at(name).c_str(), bbs_user, bbs_group), 0);
    victims.push_back(v);
  }
  // A second listing that can be rewritten, so that the run goes on to the
  // top list and the status file.
  dir.write("FILES/OTHER.BBS", old_listing);
  const std::string refused = ": Link not made by the owner of its file\n";
  // Such a link is not read either: without its saved times the run commits
  // nothing.
  run_result r = run_board(dir, {"-dC:\\FILES\\OTHER.BBS"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.err, "* Unable to open: TALLIER.DAT for input!\n  TALLIER.DAT" + refused +
                                  "\t* Unable to open: C:\\FILES\\FILES.BBS!\n"));
  EXPECT_TRUE(contains(r.err, "* Nothing saved: the next run counts these downloads again\n"));
  EXPECT_EQ(dir.read("FILES/OTHER.BBS"), old_listing);
  for (const victim& v : victims) expect_untouched(v);
  // With no saved times to read the run goes on to write them.
  dir.write("TALLIER.CFG", dos("NOLASTDATE\n"));
  r = run_board(dir, {"-dC:\\FILES\\OTHER.BBS"});
  EXPECT_EQ(r.exit_code, 2);
  for (const victim& v : victims) expect_untouched(v);
  for (const char* name : {"TALLIER.DAT", "TOPLIST.TXT", "FILES/FILES.BBS"}) {
    EXPECT_TRUE(is_link(dir.at(name))) << name;
  }
  EXPECT_TRUE(contains(r.err, "\t* Unable to open: C:\\FILES\\FILES.BBS!\n  " +
                                  dir.at("FILES/FILES.BBS") + refused));
  // The status file and the top list have relative names.
  EXPECT_TRUE(contains(r.err, "* Unable to open: TOPLIST.TXT for output!\n  TOPLIST.TXT" + refused));
  EXPECT_TRUE(contains(r.err, "* Unable to open: TALLIER.DAT for output!\n  TALLIER.DAT" + refused));
  EXPECT_FALSE(dir.exists("FILES/FILES.BAK"));
}

// A listing, status file and top list that are links stay links: the files
// they point to get the new text, and the listing's backup lies beside the
// file it backs up.
TEST(linked_files, stay_links_and_their_files_are_rewritten) {
  scratch_dir clean;
  write_board(clean);
  run_board(clean, {});
  const std::map<std::string, std::string> want = outputs(clean);

  scratch_dir dir, outside;
  write_board(dir);
  dir.write("REAL/AREA1.LST", old_listing);
  fs::remove(dir.at("FILES/FILES.BBS"));
  fs::create_symlink("../REAL/AREA1.LST", dir.at("FILES/FILES.BBS"));
  outside.write("STATUS.DAT", "");
  fs::create_symlink(outside.at("STATUS.DAT"), dir.at("TALLIER.DAT"));
  outside.write("TOP.TXT", "old top list\r\n");
  fs::create_symlink(outside.at("TOP.TXT"), dir.at("TOPLIST.TXT"));

  const run_result r = run_board(dir, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"FILES/FILES.BBS", "TALLIER.DAT", "TOPLIST.TXT"}) {
    EXPECT_TRUE(is_link(dir.at(name))) << name;
  }
  EXPECT_EQ(dir.read("REAL/AREA1.LST"), want.at("FILES/FILES.BBS"));
  EXPECT_TRUE(contains(want.at("FILES/FILES.BBS"), "EDITOR.ZIP  <1> "));
  EXPECT_EQ(dir.read("REAL/AREA1.BAK"), old_listing);
  EXPECT_EQ(read_file(outside.at("STATUS.DAT")), want.at("TALLIER.DAT"));
  EXPECT_EQ(read_file(outside.at("TOP.TXT")), want.at("TOPLIST.TXT"));
  EXPECT_EQ(dir.list("FILES"), std::vector<std::string>{"FILES.BBS"});
  EXPECT_EQ(dir.list("REAL"), (std::vector<std::string>{"AREA1.BAK", "AREA1.LST"}));
  // The lock stands beside the file the status file's link ends in: one
  // lock for every name of it.
  EXPECT_EQ(outside.list(), (std::vector<std::string>{"STATUS.DAT", "TALLIER.LCK", "TOP.TXT"}));
  EXPECT_FALSE(dir.exists("TALLIER.LCK"));
}

// The rewritten listing, status file and top list keep the owner, group and
// permission bits of the files they replace.
TEST(linked_files, owner_group_and_mode_are_kept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  scratch_dir dir;
  write_board(dir);
  run_board(dir, {});
  struct kept {
    const char* name;
    uid_t owner;
    gid_t group;
    unsigned mode;
  } files[] = {{"FILES/FILES.BBS", bbs_user, bbs_group, 0664},
               {"TALLIER.DAT", bbs_user + 1, bbs_group + 1, 0600},
               {"TOPLIST.TXT", 0, bbs_group, 0644}};
  for (const kept& f : files) {
    ASSERT_EQ(::chown(dir.at(f.name).c_str(), f.owner, f.group), 0);
    fs::permissions(dir.at(f.name), static_cast<fs::perms>(f.mode));
  }
  const std::string before = dir.read("FILES/FILES.BBS");
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 10:00:00", "C:\\FILES\\EDITOR.ZIP") + "\n"));
  EXPECT_EQ(run_board(dir, {}).exit_code, 0);
  EXPECT_NE(dir.read("FILES/FILES.BBS"), before);
  EXPECT_EQ(dir.read("FILES/FILES.BAK"), before);
  for (const kept& f : files) {
    const struct stat st = status_of(dir.at(f.name));
    EXPECT_EQ(st.st_uid, f.owner) << f.name;
    EXPECT_EQ(st.st_gid, f.group) << f.name;
    EXPECT_EQ(st.st_mode & 07777, f.mode) << f.name;
  }
}

// ".." at the root of a drive stays there, as under DOS: a listing path of
// AREA.DAT or of a switch that climbs out of the drive names a file inside it.
TEST(dos_paths, never_climb_out_of_their_drive) {
  struct row {
    const char* why;
    std::vector<std::string> args;
  } rows[] = {
      {"a listing of AREA.DAT", {"-nolog"}},
      {"a listing of -d", {"-nolog", "-dC:\\..\\OUTSIDE\\.\\X.BBS"}},
  };
  for (const row& x : rows) {
    scratch_dir dir;
    const std::string listing = dos("X.ZIP  A file\n");
    dir.write("TALLIER.CFG", dos(x.args.size() == 1 ? "NOLASTDATE\nAREAFILE C:\\MAX\\AREA.DAT\n"
                                                    : "NOLASTDATE\n"));
    dir.write("drive/MAX/AREA.DAT",
              area_dat({{"Escape", "C:\\..\\..\\OUTSIDE\\", "C:\\..\\..\\OUTSIDE\\X.BBS"}}));
    dir.write("OUTSIDE/X.BBS", listing);
    dir.write("drive/OUTSIDE/X.BBS", listing);
    const run_result r = run_tallier(dir.path(), x.args, {{"TALLIER_DRIVE_C", dir.at("drive")}});
    EXPECT_EQ(r.exit_code, 0) << x.why << r.err;
    EXPECT_EQ(dir.list("OUTSIDE"), std::vector<std::string>{"X.BBS"}) << x.why;
    EXPECT_EQ(dir.read("OUTSIDE/X.BBS"), listing) << x.why;
    EXPECT_EQ(dir.read("drive/OUTSIDE/X.BBS"), dos("X.ZIP  <0> A file\n")) << x.why;
    EXPECT_EQ(dir.read("drive/OUTSIDE/X.BAK"), listing) << x.why;
  }
}

// A relative path climbs no higher than the root of the drive that holds
// the current directory, as under DOS: a listing of -d, of INCLUDEAREA or of
// AREA.DAT without a drive that climbs out names a file inside the board,
// and the file beside the board is never touched.
TEST(dos_paths, relative_paths_never_climb_out_of_the_board) {
  const std::string area_file = "AREAFILE C:\\MAX\\AREA.DAT\n";
  struct row {
    const char* why;
    const char* current;  // below the board
    std::string config;
    std::vector<std::string> args;
  } rows[] = {
      {"a listing of -d", "", "", {"-d..\\OUTSIDE\\X.BBS"}},
      {"a listing of -d, run one level down", "MAX", "", {"-d..\\..\\..\\OUTSIDE\\X.BBS"}},
      {"a listing of INCLUDEAREA", "", area_file + "INCLUDEAREA ..\\OUTSIDE\\X.BBS\n", {}},
      {"a listing of AREA.DAT", "", area_file, {}},
  };
  for (const row& x : rows) {
    scratch_dir top;
    const std::string listing = dos("X.ZIP  A file\n");
    top.write("board/" + std::string(x.current) + "/TALLIER.CFG", dos("NOLASTDATE\n" + x.config));
    std::vector<area> areas{{"Files", "C:\\FILES\\", ""}};
    if (x.config == area_file) areas.push_back({"Escape", "..\\OUTSIDE\\", "..\\OUTSIDE\\X.BBS"});
    top.write("board/MAX/AREA.DAT", area_dat(areas));
    top.write("board/FILES/FILES.BBS", listing);
    top.write("OUTSIDE/X.BBS", listing);
    top.write("board/OUTSIDE/X.BBS", listing);
    std::vector<std::string> args = x.args;
    args.push_back("-nolog");
    const run_result r = run_tallier(top.at("board/" + std::string(x.current)), args,
                                     {{"TALLIER_DRIVE_C", top.at("board")}});
    EXPECT_EQ(r.exit_code, 0) << x.why << r.out << r.err;
    EXPECT_EQ(top.list("OUTSIDE"), std::vector<std::string>{"X.BBS"}) << x.why;
    EXPECT_EQ(top.read("OUTSIDE/X.BBS"), listing) << x.why;
    EXPECT_EQ(top.read("board/OUTSIDE/X.BBS"), dos("X.ZIP  <0> A file\n")) << x.why;
    EXPECT_EQ(top.read("board/OUTSIDE/X.BAK"), listing) << x.why;
  }
}

// The new files a killed run left ("<file>.~tallier-" and eight letters or
// digits) are removed by the next run that holds the lock, in the
// directories it writes to; a file of another form, a link, a file of
// another user and the directories the run does not write keep theirs.
TEST(orphaned_files, of_a_killed_run_are_removed_by_the_next_one_only) {
  const std::vector<std::string> orphans{"FILES/FILES.BAK.~tallier-Ab3dE9xZ",
                                         "TALLIER.DAT.~tallier-00000000",
                                         "TOPLIST.TXT.~tallier-zzzzzzzz", "TALLIER.JNL.~tallier-q1w2e3r4"};
  const std::vector<std::string> kept{"FILES/FILES.BAK.ABCDEFGH", "FILES/NOTES.~tallier-short",
                                      "FILES/.~tallier-12345678", "MAX/MAX.LOG.~tallier-12345678"};
  // A killed run leaves the mark of its lock; a run that came to its end
  // clears it, and then nothing is looked for. Every mode takes the lock,
  // and tidies after a killed run under it.
  struct row {
    std::vector<std::string> args;
    bool killed;
    bool removes;
  } rows[] = {{{}, true, true}, {{"-t"}, true, true}, {{"-noupdate"}, true, true}, {{}, false, false}};
  for (const row& x : rows) {
    scratch_dir dir, outside;
    write_board(dir);
    if (x.killed) dir.write("TALLIER.LCK", "running\n");
    for (const std::string& name : orphans) dir.write(name, "left by a killed run\r\n");
    for (const std::string& name : kept) dir.write(name, "a file of the board\r\n");
    const victim v{outside.at("victim"), "victim\n"};
    outside.write("victim", v.text);
    ::chmod(v.path.c_str(), 0640);
    fs::create_symlink(v.path, dir.at("FILES/LINK.~tallier-12345678"));
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
      dir.write("FILES/THEIRS.~tallier-12345678", "another user's\r\n");
      EXPECT_EQ(::chown(dir.at("FILES/THEIRS.~tallier-12345678").c_str(), 65534, 65534), 0);
    }
    const run_result r = run_board(dir, x.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& name : orphans) EXPECT_NE(dir.exists(name), x.removes) << name;
    for (const std::string& name : kept) EXPECT_TRUE(dir.exists(name)) << name;
    EXPECT_TRUE(is_link(dir.at("FILES/LINK.~tallier-12345678")));
    expect_untouched(v);
    EXPECT_EQ(dir.exists("FILES/THEIRS.~tallier-12345678"), as_root || !x.removes);
    if (x.args.empty()) {
      EXPECT_EQ(dir.read("TALLIER.LCK"), "");
    }
  }
}

// While a drive has its variable, a path on a drive without one is refused
// with the variable to set, and is never taken as a host path.
TEST(dos_paths, a_drive_without_its_variable_is_refused) {
  board b;
  const run_result r = b.run({"-dE:\\FILES\\FILES.BBS"});
  // The one listing of the run cannot be opened: nothing is saved.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.out, "Area: E:\\FILES\\FILES.BBS\tN/A\n"));
  EXPECT_TRUE(contains(r.err, "\t* Unable to open: E:\\FILES\\FILES.BBS!\n"
                              "  Drive E: is not mapped: set TALLIER_DRIVE_E to its directory.\n"));
}

// A Ctrl-Z in the middle of a listing ends the text that is rewritten; it
// and every byte after it are written back unchanged, run after run. A
// Ctrl-Z followed by nothing but line ends and Ctrl-Zs is dropped.
TEST(ctrl_z, inside_a_listing_keeps_the_rest_through_two_runs) {
  const std::string tail = "\x1A" "B.ZIP  two\r\n\x1A" "C.ZIP  three";
  struct row {
    const char* why;
    std::string in;
    std::string out;
  } rows[] = {
      {"in the middle", dos("A.ZIP  one\n") + tail, dos("A.ZIP  <0> one\n") + tail},
      {"right after a line without its end", "A.ZIP  one" + tail, dos("A.ZIP  <0> one\n") + tail},
      {"at the end", dos("A.ZIP  one\n\x1A"), dos("A.ZIP  <0> one\n")},
      {"followed by line ends", dos("A.ZIP  one\n\x1A\n\x1A\n"), dos("A.ZIP  <0> one\n")},
  };
  for (const row& x : rows) {
    board b;
    b.dir.write("FILES/FILES.BBS", x.in);
    EXPECT_EQ(b.run({"-dC:\\FILES\\FILES.BBS"}).exit_code, 0) << x.why;
    EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), x.out) << x.why;
    EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), x.in) << x.why;
    EXPECT_EQ(b.run({"-dC:\\FILES\\FILES.BBS"}).exit_code, 0) << x.why;
    EXPECT_EQ(b.dir.read("FILES/FILES.BBS"), x.out) << x.why;
    EXPECT_EQ(b.dir.read("FILES/FILES.BAK"), x.out) << x.why;
  }
}

// A user log that is no regular file is reported with its reason and the
// run ends at once, as for a missing log: a link to /dev/zero would read
// for ever, a pipe without a writer would block the open for ever.
TEST(special_files, as_the_user_log_end_the_run_within_a_second) {
  struct row {
    const char* why;
    void (*make)(const std::string& path);
  } rows[] = {
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"a pipe without a writer", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const row& x : rows) {
    scratch_dir dir;
    fs::create_directories(dir.at("MAX"));
    x.make(dir.at("MAX/MAX.LOG"));
    const auto start = std::chrono::steady_clock::now();
    const run_result r = run_tallier(dir.path(), {});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(1)) << x.why;
    EXPECT_EQ(r.exit_code, 1) << x.why;
    EXPECT_TRUE(contains(r.err, "* Unable to open: \\MAX\\MAX.LOG!\n  " + dir.at("MAX/MAX.LOG") +
                                    ": Not a regular file\n"))
        << x.why;
  }
}

// A configuration file and a listing that are pipes are passed over as
// missing ones, with the reason, and nothing waits for a writer.
TEST(special_files, a_configuration_and_a_listing_that_are_pipes_are_passed_over) {
  scratch_dir dir;
  write_board(dir);
  fs::remove(dir.at("FILES/FILES.BBS"));
  ASSERT_EQ(::mkfifo(dir.at("FILES/FILES.BBS").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(dir.at("TALLIER.CFG").c_str(), 0644), 0);
  const auto start = std::chrono::steady_clock::now();
  const run_result r = run_board(dir, {});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // The one listing of the run cannot be opened: nothing is saved.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.out, "* Config file not found: TALLIER.CFG\n"));
  EXPECT_TRUE(contains(r.out, "Area: C:\\FILES\\FILES.BBS\tN/A\n"));
  EXPECT_TRUE(contains(r.err, "  TALLIER.CFG: Not a regular file\n"));
  EXPECT_TRUE(contains(r.err, "\t* Unable to open: C:\\FILES\\FILES.BBS!\n  " +
                                  dir.at("FILES/FILES.BBS") + ": Not a regular file\n"));
  EXPECT_FALSE(dir.exists("FILES/FILES.BAK"));
}

// The tail of an over-long line is never read as a line of its own: shaped
// like a download line in the user log it counts nothing and moves no saved
// time; shaped like a keyword in the configuration it sets nothing.
TEST(long_lines, an_injected_tail_counts_nothing) {
  scratch_dir dir;
  write_board(dir);
  std::string injected = "+ 06 Oct 10:00:00 MAX1 Caller comment: ";
  injected.resize(254, 'x');
  injected += dl_line("20 Dec 23:59:59", "C:\\FILES\\UTILS.ARJ");
  dir.write("MAX/MAX.LOG", dos(dl_line("05 Oct 09:41:07", "C:\\FILES\\EDITOR.ZIP") + "\n" +
                               injected + "\n"));
  std::string comment = "; ";
  comment.resize(511, 'x');
  dir.write("TALLIER.CFG", dos(comment + "NOBAKFILES\n"));

  const run_result r = run_board(dir, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.out, "New downloads in log file     :     1\n"));
  EXPECT_EQ(dir.read("FILES/FILES.BBS"),
            dos("EDITOR.ZIP  <1> Full-screen text editor\nUTILS.ARJ  <0> Disk utilities\n"));
  EXPECT_EQ(dir.read("FILES/FILES.BAK"), old_listing);
  EXPECT_EQ(dir.read("TALLIER.DAT"), status_text("9 5 126", "9 41 7", "0 0 0", "0 0 0"));
}

}  // namespace
}  // namespace e2e
