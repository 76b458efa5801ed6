#!/usr/bin/env python3
"""Stops TALLIER with SIGINT, SIGTERM and SIGHUP at three points of its run
over a board of many listings: while it reads the logs (before the listing
pass), in the middle of the listing pass, and during the commit. After each
stop it checks the line on standard error, the exit status (128 plus the
signal's number), that the redirected standard output holds the report up to
the stop, and that the next run leaves the board at the counts of one run.

    tests/process/signals.py [--binary PATH]

The first two points are found by the standard output: the run writes its
report into a pipe that is kept full, so that it waits in its write of a
chosen line when the signal comes. The commit is found by its journal, the
report then going to a file. Exits non-zero when any rule was broken.
"""
import fcntl
import os
import re
import shutil
import signal
import sys
import termios
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402

F_SETPIPE_SZ = 1031
SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
NOTHING_SAVED = "before any change was saved"
SAVED = "after the changes of this run were saved"


def without_memory(report):
    """The report without the figure of the available memory."""
    return re.sub(r"Available memory( *): \d+ bytes", r"Available memory\1: N bytes", report)


def bytes_in(fd):
    import array
    n = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, n)
    return n[0]


def stop_at_line(binary, root, clean_out, line, signo):
    """Runs with standard output into a pipe that has room for about the
    report up to `line` (a few lines less, as the pipe's pages are not
    filled to the last byte), waits until the run waits in its write, sends
    `signo`, then reads the rest. Returns the exit status, standard output
    and standard error."""
    offset = clean_out.index(line.encode("latin-1"))
    read_end, write_end = os.pipe()
    capacity = fcntl.fcntl(write_end, F_SETPIPE_SZ, 16384)
    filler = capacity - offset
    if filler < 0:
        raise SystemExit(f"the report before {line!r} does not fit a pipe of {capacity} bytes")
    os.write(write_end, b"x" * filler)
    p = b.start(binary, root, stdout=write_end)
    os.close(write_end)
    # The run waits in its write once the pipe is about full (each of its
    # pages may keep less than a line unused) and stops filling.
    deadline = time.monotonic() + 60
    held = -1
    while p.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
        now = bytes_in(read_end)
        if now == held and now >= capacity - 1024:
            break
        held = now
    p.send_signal(signo)
    chunks = []
    while chunk := os.read(read_end, 65536):
        chunks.append(chunk)
    os.close(read_end)
    err = p.stderr.read()
    p.wait()
    out = b"".join(chunks)[filler:]
    return p.returncode, out, err


def stop_in_commit(binary, root, signo, attempts=40):
    """Runs with standard output into a file and sends `signo` once the
    journal of the commit is there. Returns the exit status, standard output
    and standard error, or None when no attempt caught the commit."""
    for _ in range(attempts):
        report = root.parent / f"{root.name}.report"
        with open(report, "wb") as out:
            p = b.start(binary, root, stdout=out)
            journal = root / "TALLIER.JNL"
            while p.poll() is None and not journal.exists():
                pass  # a busy wait: the commit lasts a few milliseconds
            if p.poll() is None:
                p.send_signal(signo)
            err = p.stderr.read()
            p.wait()
        text = report.read_bytes()
        report.unlink()
        if p.returncode != 0:
            return p.returncode, text, err
        BOARD.lay(root)
    return None


def check_stop(name, signo, code, out, err, clean_out, saved, expected, binary, root):
    wrong = []
    if code != 128 + signo:
        wrong.append(f"{name}: exit status {code}, not {128 + signo}")
    said = err.decode("latin-1")
    what = SAVED if saved else NOTHING_SAVED
    first = f"* Stopped by {signal.Signals(signo).name} {what}\n"
    if not said.endswith(first) and first not in said:
        wrong.append(f"{name}: standard error does not say {first!r}: {said!r}")
    next_run = "the next run counts from where this one ended" if saved else \
        "the next run counts these downloads again"
    if next_run not in said.lower():
        wrong.append(f"{name}: standard error does not say what the next run does: {said!r}")
    report, whole = without_memory(out.decode("latin-1")), without_memory(clean_out.decode("latin-1"))
    if not report or not whole.startswith(report) or not report.endswith("\n"):
        wrong.append(f"{name}: standard output is not the report up to the stop:\n{report}")
    if "End of processing." in report:
        wrong.append(f"{name}: the stopped run reports its end")
    code, _, err = b.run(binary, root)
    wrong += expected.once(b.snapshot(root), code, err, f"the run after {name}")
    return wrong, report.count("\n")


BOARD = b.Board(areas=70, included=10, lines=lambda i: 3 + i % 5)


def main():
    args = b.argument_parser(__doc__).parse_args()
    root = b.scratch_root()
    failures = []
    try:
        expected = b.Expected(BOARD, args.binary, root)
        BOARD.lay(root)
        code, clean_out, _ = b.run(args.binary, root)
        clean_out = clean_out.encode("latin-1")
        # Where the run waits, the last line its report must hold, and the
        # first one it must not: the run stops at the next safe point.
        points = (("while reading the logs", "Number of F'reqs in logfile", "Grand total files counted",
                   "Reading Area File"),
                  ("during the listing pass", "Area: Area 40.", "Area: Area 69.", "File counts updated"))
        for signo in SIGNALS:
            for point, line, last, never in points:
                name = f"{signal.Signals(signo).name} {point}"
                BOARD.lay(root)
                code, out, err = stop_at_line(args.binary, root, clean_out, line, signo)
                wrong, lines = check_stop(name, signo, code, out, err, clean_out, False, expected,
                                          args.binary, root)
                report = out.decode("latin-1")
                if last not in report or never in report:
                    wrong.append(f"{name}: the run did not stop at the safe point after {last!r}")
                failures += wrong
                print(f"{name}: {lines} report lines, " + ("broke a rule" if wrong else "every rule held"))
            name = f"{signal.Signals(signo).name} during the commit"
            BOARD.lay(root)
            stopped = stop_in_commit(args.binary, root, signo)
            if stopped is None:
                failures.append(f"{name}: no run was caught in its commit")
                continue
            code, out, err = stopped
            wrong, lines = check_stop(name, signo, code, out, err, clean_out, True, expected,
                                      args.binary, root)
            if "Writing status file" not in out.decode("latin-1"):
                wrong.append(f"{name}: the report in the file stops before the commit")
            failures += wrong
            print(f"{name}: {lines} report lines, " + ("broke a rule" if wrong else "every rule held"))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
