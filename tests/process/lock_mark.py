#!/usr/bin/env python3
"""The lock's mark is on disk before the run makes its first new file: a new
file that a crash of the machine leaves is removed by the next run only when
it finds the mark. The mark is flushed while the run reads its logs; under
strace every flush is held back a while, so that a run that made a new file
before its mark's flush came back is seen to.

    tests/process/lock_mark.py [--binary PATH]

Exits 77 (skipped) without strace.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402

# Each flush returns this many microseconds late.
FLUSH_DELAY = 50000


def trace(binary, root):
    """The run's flushes and opens, one line each, in the order they were
    made (strace -f: a call another thread interrupts is split in two)."""
    log = Path(str(root) + ".strace")
    variables = {k: v for k, v in os.environ.items() if not k.startswith("TALLIER_")}
    variables.update({"TALLIER_NOW": b.NOW, "TZ": "UTC", "LC_ALL": "C", "TALLIER_DRIVE_C": str(root)})
    variables["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    done = subprocess.run(["strace", "-f", "-qq", "-y", "-o", str(log), "-e", "trace=fsync,fdatasync,openat",
                           "-e", f"inject=fsync,fdatasync:delay_enter={FLUSH_DELAY}",
                           binary, "-cC:\\TALLIER.CFG"], cwd=root, env=variables, capture_output=True)
    lines = log.read_text().splitlines()
    log.unlink()
    return done.returncode, done.stderr.decode("latin-1"), lines


def mark_flushed_before_first_new_file(lines):
    """What is wrong with the order of the traced calls, or ''."""
    flushed = created = None
    unfinished = {}  # thread: index of its call of the lock's flush not yet returned
    for i, line in enumerate(lines):
        thread = line.split()[0]
        if re.search(r"\b(fsync|fdatasync)\(\d+<[^>]*/TALLIER\.LCK>", line):
            if "<unfinished ...>" in line:
                unfinished[thread] = i
            elif flushed is None:
                flushed = i
        elif thread in unfinished and re.search(r"<\.\.\. (fsync|fdatasync) resumed>", line):
            del unfinished[thread]
            if flushed is None:
                flushed = i
        if created is None and "openat(" in line and "O_CREAT|O_EXCL" in line and ".~tallier-" in line:
            created = i
    if created is None:
        return "the run made no new file"
    if flushed is None:
        return "the lock's mark was never flushed"
    if flushed > created:
        return f"the first new file was made before the mark's flush returned:\n  {lines[created]}\n  {lines[flushed]}"
    return ""


def main():
    binary = os.path.abspath(b.argument_parser(__doc__).parse_args().binary)
    if shutil.which("strace") is None:
        print("skipped: needs strace")
        return 77
    root = b.scratch_root() / "mark"
    board = b.Board(areas=4, included=2)
    try:
        board.lay(root)
        code, err, lines = trace(binary, root)
    finally:
        shutil.rmtree(root.parent, ignore_errors=True)
    wrong = [] if code == 0 else [f"the run ended with {code}:\n{err}"]
    if problem := mark_flushed_before_first_new_file(lines):
        wrong.append(problem)
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
