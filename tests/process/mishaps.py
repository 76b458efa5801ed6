#!/usr/bin/env python3
"""The mishaps of a sysop's night, each on a fresh board: the run reports it
and ends with its exit status, and once its cause is repaired the next run
leaves every listing at exactly the counts of one run without the mishap
(never twice, never lost). Prints the total of the counts in the listings
before, after the run with the mishap and after the repaired run.

    tests/process/mishaps.py [--binary PATH]

Disk full is tests/process/full_disk.py, a kill and two runs at once are
tests/process/kill.py; an exchange the file system refuses and an entry
appended while a listing is rewritten are in the unit and fault tests.
"""
import fcntl
import os
import re
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402

NOBODY = 65534


def total(files, listings):
    """The sum of the count fields of every listing."""
    return sum(int(n) for l, _ in listings for n in re.findall(rb"<(\d+)>", files.get(l, b"")))


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def chown_tree(path, uid):
    for p in [path, *Path(path).rglob("*")]:
        os.chown(p, uid, uid)


def edit_config(root, old, new):
    cfg = Path(root) / "TALLIER.CFG"
    cfg.write_bytes(cfg.read_bytes().replace(old, new))


class Mishap:
    def __init__(self, name, cause, code, messages, repair=None, env=None, args=(), nobody=False,
                 unchanged=False, out=(), status_kept=False):
        self.name, self.cause, self.code, self.messages = name, cause, code, messages
        self.repair, self.env, self.args, self.nobody = repair, env or {}, args, nobody
        self.unchanged, self.out, self.status_kept = unchanged, out, status_kept


def mishaps(board):
    held = {}

    def hold_lock(root):
        held["fd"] = os.open(Path(root) / "TALLIER.LCK", os.O_RDWR | os.O_CREAT, 0o644)
        fcntl.flock(held["fd"], fcntl.LOCK_EX)

    def release_lock(root):
        os.close(held.pop("fd"))

    listing = board.listings[1][0]  # FILES/A001/FILES.BBS, an area of AREA.DAT
    directory = str(Path(listing).parent)
    area_dat = board.files["MAX/AREA.DAT"]
    config_without_includes = b"".join(line for line in board.files["TALLIER.CFG"].splitlines(True)
                                       if not line.startswith(b"INCLUDEAREA"))
    nothing_saved = "* Nothing saved: the next run counts these downloads again\n"

    def restore_status(root):
        status = Path(root) / "TALLIER.DAT"
        status.rmdir() if status.is_dir() else status.unlink()
        status.write_bytes(board.files["TALLIER.DAT"])

    return [
        Mishap("another run holds the lock", hold_lock, 1,
               ["* Another run of TALLIER holds the lock: C:\\TALLIER.LCK\n"], release_lock, unchanged=True),
        Mishap("a listing in a directory the run cannot write",
               lambda r: (chown_tree(r, NOBODY), os.chown(Path(r) / directory, 0, 0)), 2,
               ["\t* Unable to open: C:\\FILES\\A001\\FILES.BAK for output!\n"],
               lambda r: os.chown(Path(r) / directory, NOBODY, NOBODY), nobody=True),
        Mishap("a stale TEMP.SWP beside a listing, three renames",
               lambda r: (Path(r) / directory / "TEMP.SWP").write_bytes(b"stale\r\n"), 2,
               ["* Rename old list to tempfile: File exists\n"],
               lambda r: (Path(r) / directory / "TEMP.SWP").unlink(), env={"TALLIER_NO_EXCHANGE": "1"}),
        Mishap("an empty AREA.DAT", lambda r: (Path(r) / "MAX/AREA.DAT").write_bytes(b""), 2,
               ["* No file area in Max AREA file: C:\\MAX\\AREA.DAT\n",
                "* Nothing saved: the next run counts these downloads again\n"],
               lambda r: (Path(r) / "MAX/AREA.DAT").write_bytes(area_dat), unchanged=True),
        Mishap("a misspelt AREAFILE", lambda r: edit_config(r, b"AREA.DAT", b"AREA.DTA"), 2,
               ["* Unable to open Max AREA file: No such file or directory\n"],
               lambda r: edit_config(r, b"AREA.DTA", b"AREA.DAT"), unchanged=True),
        # On a board whose listings all come from AREA.DAT, as the sample
        # board's: -d turns the walk off, and its one listing does not exist.
        Mishap("-dryrun, read as -d with the listing ryrun",
               lambda r: (Path(r) / "TALLIER.CFG").write_bytes(config_without_includes), 2,
               ["\t* Unable to open: ryrun!\n", "* Nothing saved: the next run counts these downloads again\n"],
               lambda r: (Path(r) / "TALLIER.CFG").write_bytes(board.files["TALLIER.CFG"]),
               args=("-dryrun",), unchanged=True),
        Mishap("a status file the run cannot read",
               lambda r: (chown_tree(r, NOBODY), os.chown(Path(r) / "TALLIER.DAT", 0, 0),
                          os.chmod(Path(r) / "TALLIER.DAT", 0o600)), 2,
               ["* Unable to open: C:\\TALLIER.DAT for input!\n", nothing_saved],
               lambda r: os.chown(Path(r) / "TALLIER.DAT", NOBODY, NOBODY), nobody=True, unchanged=True),
        Mishap("a FIFO in the status file's place",
               lambda r: (os.unlink(Path(r) / "TALLIER.DAT"), os.mkfifo(Path(r) / "TALLIER.DAT")), 2,
               ["* Unable to open: C:\\TALLIER.DAT for input!\n", nothing_saved], restore_status, unchanged=True),
        Mishap("a directory in the status file's place",
               lambda r: (os.unlink(Path(r) / "TALLIER.DAT"), os.mkdir(Path(r) / "TALLIER.DAT")), 2,
               ["* Unable to open: C:\\TALLIER.DAT for input!\n", nothing_saved], restore_status, unchanged=True),
        Mishap("-t, the preview, then the real run", None, 0, [], args=("-t",),
               out=[b"TEST MODE: only .BAK files will be written.\n"], status_kept=True),
        Mishap("one listing reached twice, under another spelling",
               lambda r: edit_config(r, b"TOPFILES 20\r\n", b"TOPFILES 20\r\nINCLUDEAREA c:/files/a001/files.bbs\r\n"),
               0, [], out=[b"Area: c:/files/a001/files.bbs      Already done under: Area 1\n"]),
    ]


def main():
    parser = b.argument_parser(__doc__)
    args = parser.parse_args()
    root = b.scratch_root()
    failures = 0
    try:
        board = b.Board(areas=8, included=2)
        expected = b.Expected(board, args.binary, root)
        one_run = total(expected.after, expected.listings)
        before = total(expected.before, expected.listings)
        print(f"a run without mishap: the listings' counts go from {before} to {one_run}")
        for m in mishaps(board):
            if m.nobody and os.geteuid() != 0:
                print(f"{m.name}: skipped, needs root to run as another user")
                continue
            board.lay(root)
            if m.cause:
                m.cause(root)
            drop = as_nobody if m.nobody else None
            code, out, err = b.run(args.binary, root, m.env, drop, m.args)
            files = b.snapshot(root)
            wrong = [] if code == m.code else [f"exit status {code}, {m.code} expected"]
            wrong += [f"no line {text!r}" for text in m.messages if text not in err]
            wrong += [f"no line {text!r}" for text in m.out if text not in out.encode("latin-1")]
            if not m.messages and err:
                wrong.append(f"errors: {err}")
            if m.status_kept or m.unchanged:
                # A status file the cause put out of the way is not looked for.
                status = files.get("TALLIER.DAT", expected.before["TALLIER.DAT"])
                if status != expected.before["TALLIER.DAT"] or "Writing status file" in out:
                    wrong.append("the status file was written")
            if m.unchanged:
                wrong += [f"{name} changed" for name in expected.before
                          if name not in ("TALLIER.CFG", "MAX/AREA.DAT", "TALLIER.DAT")
                          and files.get(name) != expected.before[name]]
            if m.code == 0 and not m.args:
                # No cause to repair: the run itself counts once.
                wrong += expected.once(files, code, err, "the run")
                repaired = files
            else:
                if m.repair:
                    m.repair(root)
                code2, out2, err2 = b.run(args.binary, root, m.env, drop)
                if m.args and b"Writing status file" not in out2.encode("latin-1"):
                    wrong.append("the repaired run writes no status file")
                repaired = b.snapshot(root)
                wrong += expected.once(repaired, code2, err2, "the repaired run")
            after = total(files, expected.listings)
            fixed = total(repaired, expected.listings)
            if wrong:
                failures += 1
                print(f"{m.name}:\n  " + "\n  ".join(wrong) + f"\n{out}{err}")
            else:
                print(f"{m.name}: exit {code}; counts {before} -> {after} with the mishap, "
                      f"{fixed} after the repair (one run: {one_run})")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        sys.exit(f"{failures} mishaps broke a rule")


if __name__ == "__main__":
    main()
