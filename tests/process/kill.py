#!/usr/bin/env python3
"""Kills TALLIER with SIGKILL at random moments of its run over a board of many
listings and checks, after each kill, that no listing is lost or cut short,
that every backup, the status file and the top list are whole, and that the
next run reports what the kill left and destroys nothing.

    tests/process/kill.py [--binary PATH] [--kills N] [--seed S] [--mode exchange|fallback|both]

The fallback mode forces the three renames (TALLIER_NO_EXCHANGE=1); a kill
between them may leave a listing missing with its old text in TEMP.SWP and
its new text in the backup. Exits non-zero when any rule was broken.
"""
import argparse
import collections
import random
import shutil
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]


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

    # The next run: it reports what the kill left and destroys nothing.
    code, out, err = b.run(binary, root, env)
    after = b.snapshot(root)
    if code != 0:
        wrong.append(f"the next run ended with {code}")
    for listing, dos_name in expected.listings:
        text, swp = files.get(listing), files.get(b.swap_of(listing))
        bak = files.get(b.backup_of(listing))
        if text is None:
            stats["listing missing, old text in TEMP.SWP, new text in the backup"] += 1
            if f"\t* Unable to open: {dos_name}!\n" not in err:
                wrong.append(f"the next run does not report the missing {listing}")
            if after.get(b.swap_of(listing)) != swp or after.get(b.backup_of(listing)) != bak:
                wrong.append(f"the next run changed the texts of the missing {listing}")
            if listing in after:
                wrong.append(f"the next run made up {listing}")
            continue
        if swp is not None:
            stats["swap file left with the old text, listing whole"] += 1
            if after.get(b.swap_of(listing)) != swp:
                wrong.append(f"the next run destroyed {b.swap_of(listing)}")
            if "* Rename old list to tempfile: File exists\n" not in err:
                wrong.append(f"the next run does not report the swap file of {listing}")
        if text not in (after.get(listing), after.get(b.backup_of(listing))):
            wrong.append(f"the next run lost the text {listing} had")
    return wrong


def bucket(n, total):
    return "none" if n == 0 else "all" if n == total else "some"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "tallier"))
    parser.add_argument("--kills", type=int, default=200, help="kills per mode")
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--mode", choices=["exchange", "fallback", "both"], default="both")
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
