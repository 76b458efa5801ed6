#!/usr/bin/env python3
"""A run held to one processor, on a board whose files live in memory
(tmpfs), starts no thread: there its flushes wait for nothing, and every
thread's wake-up would take the one processor from the run. The same board
on two processors is rewritten on threads (so that the trace is seen to
show them), and both runs leave the same bytes and say the same.

    tests/process/one_processor.py [--binary PATH]

Exits 77 (skipped) without strace, without tmpfs at /dev/shm, or with fewer
than two processors to hold the runs to.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import board as b  # noqa: E402


def threads_started(binary, root, processors):
    """Runs the binary on the board below `root` held to `processors`, under
    strace: the exit status, the report, and how many threads it started."""
    log = Path(str(root) + ".strace")
    variables = {k: v for k, v in os.environ.items() if not k.startswith("TALLIER_")}
    variables.update({"TALLIER_NOW": b.NOW, "TZ": "UTC", "LC_ALL": "C", "TALLIER_DRIVE_C": str(root)})
    # A sanitized build's leak check cannot run under ptrace, and would start
    # a thread of its own at the end.
    variables["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    done = subprocess.run(["strace", "-f", "-qq", "-o", str(log), "-e", "trace=clone,clone3",
                           binary, "-cC:\\TALLIER.CFG"], cwd=root, env=variables, capture_output=True,
                          preexec_fn=lambda: os.sched_setaffinity(0, processors))
    started = sum(1 for line in log.read_text().splitlines() if re.match(r"\d+ +clone3?\(", line))
    log.unlink()
    report = re.sub(r"Available memory( *): \d+ bytes", r"Available memory\1: N bytes",
                    done.stdout.decode("latin-1"))
    return done.returncode, report + done.stderr.decode("latin-1"), started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/release/tallier")
    binary = os.path.abspath(parser.parse_args().binary)
    processors = sorted(os.sched_getaffinity(0))
    memory = Path("/dev/shm")
    if shutil.which("strace") is None or len(processors) < 2 or not memory.is_dir() or \
            subprocess.run(["stat", "-f", "-c", "%T", str(memory)], capture_output=True,
                           text=True).stdout.strip() != "tmpfs":
        print("skipped: needs strace, two processors and tmpfs at /dev/shm")
        return 77
    scratch = memory / f"tallier-one-processor-{os.getpid()}"
    board = b.Board(areas=12, included=2)
    results = {}
    try:
        for name, held in (("one", processors[:1]), ("two", processors[:2])):
            root = scratch / name
            board.lay(root)
            code, report, started = threads_started(binary, root, held)
            results[name] = (code, report, started, b.snapshot(root))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    wrong = []
    for name, (code, report, _, _) in results.items():
        if code != 0:
            wrong.append(f"the run on {name} processor(s) ended with {code}:\n{report}")
    if results["one"][2] != 0:
        wrong.append(f"the run on one processor started {results['one'][2]} thread(s)")
    if results["two"][2] == 0:
        wrong.append("the run on two processors started no thread: the trace shows none")
    if results["one"][1] != results["two"][1]:
        wrong.append("the two runs' reports differ")
    for path in sorted(set(results["one"][3]) | set(results["two"][3])):
        if results["one"][3].get(path) != results["two"][3].get(path):
            wrong.append(f"{path} differs between the two runs")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
