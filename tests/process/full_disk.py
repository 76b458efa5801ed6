#!/usr/bin/env python3
"""Runs TALLIER under a file-size limit (RLIMIT_FSIZE, SIGXFSZ ignored), so that
every write past the limit fails as on a full disk, for limits from 0 bytes up
to the size of the largest file it writes. After each run: every listing whose
new text fits has it, with the old text in its backup; every other listing,
and the status file and the top list when they do not fit, keep their old text
whole, the failure is reported on the standard error stream, and the run ends
with exit code 0.

    tests/process/full_disk.py [--binary PATH]
"""
import argparse
import resource
import shutil
import signal
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]


def limited(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # stays ignored across exec
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def check(expected, limit, code, out, err, files):
    wrong = []
    if code != 0:
        wrong.append(f"exit code {code}")
    refused = 0
    for listing, dos_name in expected.listings:
        old, new = expected.before[listing], expected.after[listing]
        bak = b.backup_of(listing)
        dos_bak = dos_name[:dos_name.rindex(".")] + ".BAK"
        if len(new) <= limit:
            if files.get(listing) != new or files.get(bak) != old:
                wrong.append(f"{listing} fits but was not rewritten")
            continue
        refused += 1
        if files.get(listing) != old:
            wrong.append(f"{listing} does not hold its old text")
        if files.get(bak) != expected.before.get(bak):
            wrong.append(f"{bak} was changed")
        if f"\t* Unable to write: {dos_bak}: File too large\n" not in err:
            wrong.append(f"no error line for {dos_bak}")
    if out.count("\tN/A\n") != refused:
        wrong.append(f"{out.count(chr(9) + 'N/A')} listings not available, {refused} expected")
    for name in ("TALLIER.DAT", "TOPLIST.TXT"):
        if len(expected.after[name]) <= limit:
            if files.get(name) != expected.after[name]:
                wrong.append(f"{name} fits but was not written")
        else:
            if files.get(name) != expected.before[name]:
                wrong.append(f"{name} does not hold its old text")
            if f"* Unable to open: C:\\{name} for output!\n" not in err:
                wrong.append(f"no error line for {name}")
    left = set(files) - set(expected.before) - set(expected.after)
    if left:
        wrong.append("files left behind: " + " ".join(sorted(left)))
    return wrong, refused


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "tallier"))
    args = parser.parse_args()
    root = b.scratch_root()
    failures = 0
    try:
        board = b.Board(areas=16, included=4, lines=lambda i: 1 + i * 37 % 150)
        expected = b.Expected(board, args.binary, root)
        written = sorted({len(expected.after[name]) for name in
                          [l for l, _ in board.listings] + ["TALLIER.DAT", "TOPLIST.TXT"]})
        # Each size, one byte short of it, and nothing at all.
        limits = sorted({0, 1} | set(written) | {n - 1 for n in written})
        for limit in limits:
            board.lay(root)
            code, out, err = b.run(args.binary, root, preexec_fn=limited(limit))
            wrong, refused = check(expected, limit, code, out, err, b.snapshot(root))
            if wrong:
                failures += 1
                print(f"limit {limit} bytes:\n  " + "\n  ".join(wrong) + "\n" + err)
            else:
                print(f"limit {limit:6} bytes: {refused:2} of {len(board.listings)} listings refused whole, "
                      "the rest rewritten; every failure reported")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{len(limits)} file-size limits, {len(limits) - failures} with every rule held")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
