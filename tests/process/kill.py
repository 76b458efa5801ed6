#!/usr/bin/env python3
"""Kills TALLIER with SIGKILL at random moments of its run over a board of many
listings and checks, after each kill, that no listing is lost or cut short,
that every backup, the status file and the top list are whole, and that the
next run finishes what the kill left: every listing at exactly the counts of
one run, none missing, nothing owed, no new file of the killed run left. Then starts pairs of runs together: one
gets the lock message and exit 1 (or they run one after the other), and the
counts are again those of one run.

    tests/process/kill.py [--binary PATH] [--kills N] [--concurrent N] [--seed S]
                          [--mode exchange|fallback|both]

The fallback mode forces the three renames (TALLIER_NO_EXCHANGE=1); a kill
between them may leave a listing missing with its old text in TEMP.SWP and
its new text in the backup, which the next run puts back. Exits non-zero when
any rule was broken.
"""
import collections
import errno
import os
import random
import re
import shutil
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402



def kill_once(binary, expected, root, env, rnd, stats):
    """One run killed at a random moment, then the next run. Returns what was
    wrong."""
    exchange = "TALLIER_NO_EXCHANGE" not in env
    expected.board.lay(root)
    delay = rnd.uniform(0, expected.seconds * 1.1)
    p = b.start(binary, root, env)
    deadline = time.monotonic() + delay
    while time.monotonic() < deadline:
        pass  # a busy wait, finer than sleep
    p.send_signal(signal.SIGKILL)
    p.communicate()
    stats["killed" if p.returncode == -signal.SIGKILL else "finished before the kill"] += 1
    files = b.snapshot(root)
    wrong = expected.broken(files, exchange)
    changed = sum(files.get(l) == expected.after[l] for l, _ in expected.listings)
    stats[f"listings rewritten when killed: {bucket(changed, len(expected.listings))}"] += 1
    if "TALLIER.JNL" in files:
        stats["journal left for the next run"] += 1
    if any(files.get(l) is None for l, _ in expected.listings):
        stats["a listing missing between the renames, its texts in TEMP.SWP and the backup"] += 1
    if temporaries(files):
        stats["new files of the killed run left behind"] += 1

    # The next run finishes what the kill left, counts nothing twice and
    # removes the new files the kill left.
    code, out, err = b.run(binary, root, env)
    files = b.snapshot(root)
    wrong += expected.once(files, code, err, "the next run")
    if left := temporaries(files):
        wrong.append(f"the next run left the killed run's new files: {left}")
    return wrong


def temporaries(files):
    """The new files of a run, named "<file>.~tallier-<8 letters or digits>"."""
    return sorted(name for name in files if TEMPORARY.search(name))


TEMPORARY = re.compile(r"\.~tallier-[A-Za-z0-9]{8}$")


def concurrent_once(binary, expected, root, env, rnd, stats):
    """Two runs started together (cron and a hand-started run): one of them
    runs, the other gets the lock message and exit 1, or they run one after
    the other. Either way every download is counted once."""
    expected.board.lay(root)
    first = b.start(binary, root, env)
    deadline = time.monotonic() + rnd.uniform(0, expected.seconds)
    while time.monotonic() < deadline:
        pass
    second = b.start(binary, root, env)
    wrong = []
    codes = []
    refused = ("* Another run of TALLIER holds the lock: C:\\TALLIER.LCK\n"
               f"  {root}/TALLIER.LCK: {os.strerror(errno.EWOULDBLOCK)}\n")
    for p in (first, second):
        out, err = p.communicate()
        err = err.decode("latin-1")
        codes.append(p.returncode)
        if p.returncode == 1:
            if err != refused:
                wrong.append(f"a run ended with 1 but not with the lock message: {err!r}")
        elif p.returncode != 0 or err:
            wrong.append(f"a run ended with {p.returncode}: {err}")
    stats["one run refused by the lock" if 1 in codes else "the runs one after the other"] += 1
    files = b.snapshot(root)
    wrong += expected.once(files, 0, "", "two runs at once")
    return wrong


def bucket(n, total):
    return "none" if n == 0 else "all" if n == total else "some"


def main():
    parser = b.argument_parser(__doc__)
    parser.add_argument("--kills", type=int, default=200, help="kills per mode")
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--mode", choices=["exchange", "fallback", "both"], default="both")
    parser.add_argument("--concurrent", type=int, default=20, help="pairs of runs started together per mode")
    parser.add_argument("--listings", type=int, default=60)
    parser.add_argument("--max-seconds", type=float, default=600, help="bound on the whole test")
    args = parser.parse_args()
    root = b.scratch_root()
    modes = ["exchange", "fallback"] if args.mode == "both" else [args.mode]
    if "exchange" in modes and not b.exchange_supported(root.parent / f"{root.name}-probe"):
        print(f"no atomic exchange on the file system of {root.parent}: exchange mode skipped")
        modes.remove("exchange")
    shutil.rmtree(root.parent / f"{root.name}-probe", ignore_errors=True)
    stop = time.monotonic() + args.max_seconds
    failures = 0
    try:
        board = b.Board(areas=args.listings - 10, included=10)
        for mode in modes:
            env = {"TALLIER_NO_EXCHANGE": "1"} if mode == "fallback" else {}
            expected = b.Expected(board, args.binary, root, env)
            rnd = random.Random(args.seed)
            stats = collections.Counter()
            kills = broken = 0
            while kills < args.kills and time.monotonic() < stop:
                wrong = kill_once(args.binary, expected, root, env, rnd, stats)
                kills += 1
                if wrong:
                    broken += 1
                    print(f"{mode} kill {kills}:\n  " + "\n  ".join(wrong))
            print(f"{mode}: {kills} kills over {len(board.listings)} listings (a whole run takes "
                  f"{expected.seconds * 1000:.1f} ms), {kills - broken} with every rule held")
            pairs = 0
            for _ in range(args.concurrent):
                wrong = concurrent_once(args.binary, expected, root, env, rnd, stats)
                pairs += 1
                if wrong:
                    broken += 1
                    print(f"{mode} pair {pairs}:\n  " + "\n  ".join(wrong))
            print(f"{mode}: {pairs} pairs of runs started together")
            for what, n in sorted(stats.items()):
                print(f"  {n:5}  {what}")
            failures += broken
            if kills < args.kills:
                print(f"  stopped by --max-seconds after {kills} kills")
                failures += 1
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        sys.exit(f"{failures} kills broke a rule")


if __name__ == "__main__":
    main()
