#!/usr/bin/env python3
"""Runs TALLIER under a file-size limit (RLIMIT_FSIZE, SIGXFSZ ignored), so that
every write past the limit fails as on a full disk, for limits from 0 bytes up
to the size of the largest file it writes. After each run: when the journal
does not fit nothing is changed; otherwise every listing whose new text fits
has it, with the old text in its backup, and every other listing keeps its old
text whole with its counts owed. Every failure is reported on the standard
error stream and the run ends with exit code 2. The run after the repair (no
limit) leaves every listing at exactly the counts of one run.

    tests/process/full_disk.py [--binary PATH]
"""
import resource
import shutil
import signal
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402



def limited(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # stays ignored across exec
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def check(expected, limit, code, out, err, files):
    wrong = []
    # The journal holds every change of the run: when it does not fit,
    # nothing is changed at all.
    uncommitted = "* Unable to write: C:\\TALLIER.JNL: File too large\n" in err
    refused = 0
    for listing, dos_name in expected.listings:
        old, new = expected.before[listing], expected.after[listing]
        bak = b.backup_of(listing)
        dos_bak = dos_name[:dos_name.rindex(".")] + ".BAK"
        fits = len(new) <= limit
        if not fits:
            refused += 1
            if f"\t* Unable to write: {dos_bak}: File too large\n" not in err:
                wrong.append(f"no error line for {dos_bak}")
        if fits and not uncommitted:
            if files.get(listing) != new or files.get(bak) != old:
                wrong.append(f"{listing} fits but was not rewritten")
        elif files.get(listing) != old or files.get(bak) != expected.before.get(bak):
            wrong.append(f"{listing} or its backup changed although it was not rewritten")
    if out.count("\tN/A\n") != refused:
        wrong.append(f"{out.count(chr(9) + 'N/A')} listings not available, {refused} expected")
    for name in ("TALLIER.DAT", "TOPLIST.TXT"):
        if files.get(name) != expected.before[name] if uncommitted else files.get(name) != expected.after[name]:
            wrong.append(f"{name} holds the wrong text")
    owed = "TALLIER.OWE" in files
    if owed != (refused > 0 and not uncommitted):
        wrong.append("the owed ledger is " + ("there" if owed else "missing"))
    if code != (2 if refused or uncommitted else 0):
        wrong.append(f"exit code {code}")
    left = set(files) - set(expected.before) - set(expected.after) - {"TALLIER.LCK", "TALLIER.OWE"}
    if left:
        wrong.append("files left behind: " + " ".join(sorted(left)))
    return wrong, refused, uncommitted


def repaired(expected, binary, root):
    """The run after the disk has room again: every listing at exactly the
    counts of one run."""
    code, out, err = b.run(binary, root)
    return expected.once(b.snapshot(root), code, err, "the repair")


def main():
    parser = b.argument_parser(__doc__)
    args = parser.parse_args()
    root = b.scratch_root()
    failures = 0
    try:
        # One listing larger than the journal, so that some limits refuse it
        # alone.
        board = b.Board(areas=16, included=4, lines=lambda i: 1200 if i == 5 else 1 + i * 37 % 150)
        expected = b.Expected(board, args.binary, root)
        written = sorted({len(expected.after[name]) for name in
                          [l for l, _ in board.listings] + ["TALLIER.DAT", "TOPLIST.TXT"]})
        # Each size, one byte short of it, and nothing at all.
        # and sizes between, where the journal fits.
        limits = sorted({0, 1} | set(written) | {n - 1 for n in written} | {1 << k for k in range(13, 17)})
        for limit in limits:
            board.lay(root)
            code, out, err = b.run(args.binary, root, preexec_fn=limited(limit))
            wrong, refused, uncommitted = check(expected, limit, code, out, err, b.snapshot(root))
            wrong += repaired(expected, args.binary, root)
            if wrong:
                failures += 1
                print(f"limit {limit} bytes:\n  " + "\n  ".join(wrong) + "\n" + err)
            elif uncommitted:
                print(f"limit {limit:6} bytes: the journal does not fit, nothing changed; "
                      "after the repair every listing at the counts of one run")
            else:
                print(f"limit {limit:6} bytes: {refused:2} of {len(board.listings)} listings refused whole and "
                      "owed, the rest rewritten; after the repair every listing at the counts of one run")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{len(limits)} file-size limits, {len(limits) - failures} with every rule held")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
