#!/usr/bin/env python3
"""Real kills at chosen system calls (strace injects SIGKILL there), where a
random kill almost never lands: runs killed one after the other at the calls
of each case, then ordinary runs, which must leave the board at exactly the
counts of one run with none of the killed runs' new files left.

    tests/process/kill_at_call.py [--binary PATH]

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

TEMPORARY = re.compile(r"\.~tallier-[A-Za-z0-9]{8}$")
RENAMES = "rename,renameat,renameat2"


def traced(binary, root, options):
    """Runs the binary on the board below `root` under strace."""
    variables = {k: v for k, v in os.environ.items() if not k.startswith("TALLIER_")}
    variables.update({"TALLIER_NOW": b.NOW, "TZ": "UTC", "TALLIER_DRIVE_C": str(root)})
    return subprocess.run(["strace", "-f", "-qq", *options, binary, "-cC:\\TALLIER.CFG"], cwd=root,
                          env=variables, capture_output=True).returncode


def killed_at(binary, root, syscalls, name):
    """A run killed at its first call of `syscalls` that names the file `name`
    of the board (or a descriptor of it). strace counts the calls of each
    thread: a run on a copy of the board finds which call of the run's first
    thread that is."""
    probe = Path(str(root) + "-probe")
    shutil.rmtree(probe, ignore_errors=True)
    shutil.copytree(root, probe, symlinks=True)
    log = Path(str(probe) + ".strace")
    traced(binary, probe, ["-y", "-o", str(log), "-e", f"trace={syscalls}"])
    lines = [l for l in log.read_text().splitlines() if "resumed>" not in l and " +++ " not in l
             and " --- " not in l]
    shutil.rmtree(probe, ignore_errors=True)
    log.unlink()
    first = lines[0].split()[0] if lines else ""
    own = [l for l in lines if l.split()[0] == first]
    target = f"{probe}/{name}"
    nth = next((i + 1 for i, l in enumerate(own) if re.search(re.escape(target) + r"[\">]", l)), None)
    if nth is None:
        return f"no call of {syscalls} names {name}"
    return traced(binary, root, ["-o", "/dev/null", "-e", f"trace={syscalls}",
                                 "-e", f"inject={syscalls}:signal=KILL:when={nth}"])


# Each case: the kills, one run after the other, as (system calls, file
# below the board).
CASES = [
    # Killed as the journal is renamed into place, then the next run killed
    # as it marks the lock, before it writes "running": the runs after it must
    # still know that the lock's last holder did not finish.
    ("journal rename, then the lock mark", [(RENAMES, "TALLIER.JNL"), ("pwrite64", "TALLIER.LCK")]),
]


def main():
    args = b.argument_parser(__doc__).parse_args()
    if shutil.which("strace") is None:
        print("strace is not installed: skipped")
        sys.exit(77)
    root = b.scratch_root()
    failures = 0
    try:
        board = b.Board(areas=4, included=1)
        expected = b.Expected(board, args.binary, root)
        for name, kills in CASES:
            board.lay(root)
            wrong = []
            for syscalls, path in kills:
                code = killed_at(args.binary, root, syscalls, path)
                if code not in (-9, 137):
                    wrong.append(f"the run to kill at {syscalls} of {path} ended with {code}")
            for i in range(2):
                code, out, err = b.run(args.binary, root)
                files = b.snapshot(root)
                wrong += expected.once(files, code, err, f"ordinary run {i + 1}")
                left = sorted(n for n in files if TEMPORARY.search(n))
                if left:
                    wrong.append(f"after ordinary run {i + 1} the killed runs' new files are left: {left}")
            if wrong:
                failures += 1
                print(f"{name}:\n  " + "\n  ".join(wrong))
            else:
                print(f"{name}: every count once, nothing left")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        sys.exit(f"{failures} cases broke a rule")


if __name__ == "__main__":
    main()
