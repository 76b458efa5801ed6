#!/usr/bin/env python3
"""While TALLIER rewrites a large listing, run after run, another process opens
and reads the listing in a loop, as the board does while its users browse. With
the atomic exchange it must never find the listing missing, nor read anything
but a whole text that the listing held before or after one of the runs.

    tests/process/concurrent_reader.py [--binary PATH] [--seconds S] [--no-exchange]

--no-exchange forces the three renames, under which a reader can find the
listing missing: the test then shows it does catch that.
"""
import argparse
import collections
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402

LISTING = "FILES/A000/AREA000.BBS"
TABLE_FULL = "* Warning!  Download file maximum hit; further files in log ignored!\n"


def reader(path, stop):
    """The reading process: reads `path` until the file `stop` exists, then
    prints how often it saw each text (by digest) and found none."""
    seen = collections.Counter()
    while not os.path.exists(stop):
        try:
            with open(path, "rb") as f:
                seen[hashlib.sha256(f.read()).hexdigest()] += 1
        except FileNotFoundError:
            seen["missing"] += 1
    print(json.dumps(seen))


def main():
    parser = b.argument_parser(__doc__)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--no-exchange", action="store_true")
    parser.add_argument("--reader", nargs=2, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.reader:
        return reader(*args.reader)

    root = b.scratch_root()
    env = {"TALLIER_NO_EXCHANGE": "1"} if args.no_exchange else {}
    if not args.no_exchange and not b.exchange_supported(root):
        print(f"no atomic exchange on the file system of {root}: nothing to test")
        shutil.rmtree(root, ignore_errors=True)
        return
    try:
        # One large listing; NOLASTDATE counts every download again in each
        # run, so that each run writes a text of its own.
        board = b.Board(areas=1, included=0, lines=lambda i: 40000, config="NOLASTDATE\n")
        board.lay(root)
        listing = root / LISTING
        texts = {hashlib.sha256(listing.read_bytes()).hexdigest()}
        stop = root / "STOP"
        watcher = subprocess.Popen([sys.executable, __file__, "--reader", str(listing), str(stop)],
                                   stdout=subprocess.PIPE)
        runs = 0
        end = time.monotonic() + args.seconds
        while time.monotonic() < end:
            code, out, err = b.run(args.binary, root, env)
            # The downloads of the listing fill the table of 10000 files: the
            # run defers the rest, says so and ends with 2.
            if code != 0 and (code != 2 or not err.startswith(TABLE_FULL)):
                stop.touch()
                sys.exit(f"run {runs + 1} ended with {code}:\n{err}")
            runs += 1
            texts.add(hashlib.sha256(listing.read_bytes()).hexdigest())
        stop.touch()
        seen = collections.Counter(json.loads(watcher.communicate()[0]))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    missing = seen.pop("missing", 0)
    partial = sum(n for digest, n in seen.items() if digest not in texts)
    whole = sum(seen.values()) - partial
    print(f"{runs} runs rewrote a listing of {listing_size(board)} bytes; the reader opened it "
          f"{whole + partial + missing} times: {whole} whole texts ({len(seen)} different), "
          f"{partial} partial, {missing} missing")
    if runs < 2 or len(seen) < 2:
        sys.exit("the reader did not overlap the rewrites: nothing was shown")
    if partial or missing:
        sys.exit(1)


def listing_size(board):
    return len(board.files[LISTING])


if __name__ == "__main__":
    main()
