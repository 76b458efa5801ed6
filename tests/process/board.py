"""A board for the tests that run the real binary: file areas in AREA.DAT and
listings of the include list, each listing in a directory of its own, a user
log and a Binkley log that count downloads in every listing, the status file
and the top list of an earlier run. Also the checks that every test of the
files makes: what each listing, backup, swap file, status file and top list
may hold."""
import argparse
import os
import random
import shutil
import struct
import subprocess
import time
from pathlib import Path

RECORD = 1120
NOW = "2026-12-22T12:00:00"
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def dos(text):
    return text.replace("\n", "\r\n").encode("latin-1")


def area_record(name, filepath, filesbbs=""):
    r = bytearray(RECORD)
    struct.pack_into("<H", r, 4, RECORD)
    for offset, width, text in ((8, 40, name), (398, 80, filepath), (638, 80, filesbbs)):
        data = text.encode("latin-1")[:width]
        r[offset:offset + len(data)] = data
    return bytes(r)


class Board:
    """`areas` listings reached through AREA.DAT and `included` through
    INCLUDEAREA; listing i has `lines(i)` file entries."""

    def __init__(self, areas=40, included=10, lines=lambda i: 3 + i % 7, seed=1, config=""):
        rnd = random.Random(seed)
        self.files = {}  # relative host path -> bytes
        self.listings = []  # (relative host path, DOS path)
        records = []
        log, sent = [], []
        for i in range(areas + included):
            directory = f"FILES/A{i:03d}"
            name = "FILES.BBS" if i % 3 else f"AREA{i:03d}.BBS"
            dos_dir = "C:\\" + directory.replace("/", "\\") + "\\"
            if i < areas:
                records.append(area_record(f"Area {i}", dos_dir, "" if name == "FILES.BBS" else dos_dir + name))
            entries = []
            for j in range(lines(i)):
                fname = f"F{i:03d}{j:04d}.ZIP"
                count = f"<{rnd.randrange(100)}> " if j % 2 else ""
                entries.append(f"{fname}  {count}Description of file {j} in area {i}")
                for _ in range(rnd.randrange(3)):
                    stamp = f"{rnd.randrange(1, 28):02d} {MONTHS[rnd.randrange(11)]} " \
                            f"{rnd.randrange(24):02d}:{rnd.randrange(60):02d}:{rnd.randrange(60):02d}"
                    if rnd.randrange(4):
                        log.append(f"= {stamp} MAX1 DL-Z {dos_dir}{fname}")
                    else:
                        sent.append(f"+ {stamp} BINK Sent      {dos_dir}{fname}")
            self.files[f"{directory}/{name}"] = dos("=== Area %d ===\n" % i + "\n".join(entries) + "\n")
            if i % 4 == 0:
                self.files[f"{directory}/{Path(name).stem}.BAK"] = dos(f"backup of an earlier run {i}\n")
            self.listings.append((f"{directory}/{name}", dos_dir + name))
        includes = "".join(f"INCLUDEAREA {d}\n" for _, d in self.listings[areas:])
        self.files["TALLIER.CFG"] = dos(
            "LOGFILE C:\\MAX\\MAX.LOG\nMAILERTYPE BINKLEY\nMAILERFILE C:\\BINKLEY\\BINKLEY.LOG\n"
            "AREAFILE C:\\MAX\\AREA.DAT\nSTATUSFILE C:\\TALLIER.DAT\nTOPOUTPUT C:\\TOPLIST.TXT\n"
            "MAXDLFILES 10000\nTOPFILES 20\n" + includes + config)
        self.files["MAX/AREA.DAT"] = b"".join(records)
        # Log lines in the order of their times, as a log has them.
        key = lambda line: (MONTHS.index(line[5:8]), line[2:4], line[9:17])
        self.files["MAX/MAX.LOG"] = dos("\n".join(sorted(log, key=key)) + "\n")
        self.files["BINKLEY/BINKLEY.LOG"] = dos("\n".join(sorted(sent, key=key)) + "\n")
        self.files["TALLIER.DAT"] = dos("C:\\MAX\\MAX.LOG\n0 1 90 \n1 2 3 \n"
                                        "C:\\BINKLEY\\BINKLEY.LOG\n0 1 90 \n1 2 3 \n\n")
        self.files["TOPLIST.TXT"] = dos("\nTop Downloads\n\n  1. <0010> OLD.ZIP       (Area: Old)\n\n\n")

    def lay(self, root):
        """Writes the board below `root`, which is emptied first."""
        shutil.rmtree(root, ignore_errors=True)
        for name, data in self.files.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)


def snapshot(root):
    """Every file below `root`, by its relative path."""
    root = Path(root)
    return {str(p.relative_to(root)): p.read_bytes() for p in root.rglob("*") if p.is_file()}


def start(binary, root, env=None, preexec_fn=None, args=(), stdout=subprocess.PIPE):
    """Starts the binary on the board below `root`, with the pinned clock and
    the switches `args` after the configuration's; its report goes to
    `stdout`."""
    variables = {k: v for k, v in os.environ.items() if not k.startswith("TALLIER_")}
    variables.update({"TALLIER_NOW": NOW, "TZ": "UTC", "LC_ALL": "C", "TALLIER_DRIVE_C": str(root)})
    variables.update(env or {})
    return subprocess.Popen([binary, "-cC:\\TALLIER.CFG", *args], cwd=root, env=variables,
                            stdout=stdout, stderr=subprocess.PIPE, preexec_fn=preexec_fn)


def run(binary, root, env=None, preexec_fn=None, args=()):
    p = start(binary, root, env, preexec_fn, args)
    out, err = p.communicate()
    return p.returncode, out.decode("latin-1"), err.decode("latin-1")


def backup_of(listing):
    return str(Path(listing).with_suffix(".BAK"))


def swap_of(listing):
    return str(Path(listing).parent / "TEMP.SWP")


class Expected:
    """The board before a run and after a whole run: the texts every file may
    hold."""

    def __init__(self, board, binary, root, env=None):
        self.board = board
        times = []
        for _ in range(5):
            board.lay(root)
            self.before = snapshot(root)
            start_time = time.monotonic()
            code, out, err = run(binary, root, env)
            times.append(time.monotonic() - start_time)
            if code != 0 or err:
                raise SystemExit(f"the run without faults failed ({code}):\n{out}{err}")
        # The time of a whole run, as the median of a few.
        self.seconds = sorted(times)[len(times) // 2]
        self.after = snapshot(root)
        self.listings = board.listings
        for listing, _ in self.listings:
            if self.after.get(listing) == self.before[listing]:
                raise SystemExit(f"{listing} is not changed by a run: the test would prove nothing")

    def once(self, files, code, err, what):
        """What is wrong with the files after a run that should have left the
        board at exactly the counts of one run."""
        wrong = [] if code == 0 and not err else [f"{what} ended with {code}: {err}"]
        for name in [l for l, _ in self.listings] + ["TALLIER.DAT", "TOPLIST.TXT"]:
            if files.get(name) != self.after[name]:
                wrong.append(f"after {what} {name} does not hold the counts of one run")
        for name in ("TALLIER.JNL", "TALLIER.OWE"):
            if name in files:
                wrong.append(f"after {what} {name} is left")
        return wrong

    def broken(self, files, exchange):
        """What is wrong with the files after a run that was stopped or failed:
        one text per broken rule."""
        wrong = []
        for listing, _ in self.listings:
            old, new = self.before[listing], self.after[listing]
            text, bak, swp = files.get(listing), files.get(backup_of(listing)), files.get(swap_of(listing))
            if text is None:
                if exchange:
                    wrong.append(f"{listing} is missing")
                elif swp != old or bak != new:
                    wrong.append(f"{listing} is missing and its texts are not in TEMP.SWP and the backup")
            elif text not in (old, new):
                wrong.append(f"{listing} holds neither its old nor its new text ({len(text)} bytes)")
            if bak is not None and bak not in (self.before.get(backup_of(listing)), old, new):
                wrong.append(f"{backup_of(listing)} holds no whole text ({len(bak)} bytes)")
            if swp is not None and swp != old:
                wrong.append(f"{swap_of(listing)} holds something else than the old text")
            if exchange and swp is not None:
                wrong.append(f"{swap_of(listing)} is used although the files are exchanged")
            if old not in (text, bak, swp):
                wrong.append(f"the old text of {listing} is lost")
        for name in ("TALLIER.DAT", "TOPLIST.TXT"):
            if files.get(name) not in (self.before[name], self.after[name]):
                wrong.append(f"{name} holds no whole text")
        return wrong


def scratch_root():
    """A directory for boards: in memory where the machine has one, so that a
    run's moments between its renames are not drowned by the time of writing."""
    for base in (os.environ.get("TALLIER_TEST_DIR"), "/dev/shm", os.environ.get("TMPDIR"), "/tmp"):
        if base and os.path.isdir(base) and os.access(base, os.W_OK):
            return Path(base) / f"tallier-{os.getpid()}"
    raise SystemExit("no scratch directory")


def exchange_supported(directory):
    """Whether the file system below `directory` can exchange two names in one
    step (renameat2 with RENAME_EXCHANGE)."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    Path(directory).mkdir(parents=True, exist_ok=True)
    a, b = Path(directory) / "exchange.a", Path(directory) / "exchange.b"
    a.write_bytes(b"a")
    b.write_bytes(b"b")
    AT_FDCWD, RENAME_EXCHANGE = -100, 2
    ok = libc.renameat2(AT_FDCWD, bytes(a), AT_FDCWD, bytes(b), RENAME_EXCHANGE) == 0
    a.unlink()
    b.unlink()
    return ok


def argument_parser(doc):
    """The command line of a test script: its text as the help, and --binary,
    the tallier to run (by default the release build of this checkout)."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = Path(__file__).resolve().parents[2]
    parser.add_argument("--binary", default=str(root / "build" / "release" / "tallier"))
    return parser
