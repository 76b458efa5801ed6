#!/usr/bin/env bash
# Runs examples/run-sample with the built binary $1, in both modes: its diff
# of the Utilities listing reads from the old text to the new one, and its
# labels say which file holds which (in test mode the backup has the new text).
set -euo pipefail
binary="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tallier-run-sample-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {  # mode switch, header, old label, new label
  local out
  out="$(TMPDIR="$scratch" TALLIER="$binary" "$source_dir/examples/run-sample" $1 2>&1)" || {
    echo "FAIL: run-sample $1 failed:"$'\n'"$out" >&2
    failures=$((failures + 1))
    return
  }
  for line in "$2" "--- $3" "+++ $4" "-EDITOR.ZIP    45120  11-02-26  <12> Full-screen text editor with macros" \
    "+EDITOR.ZIP    45120  11-02-26  <15> Full-screen text editor with macros"; do
    grep -qxF -- "$line" <<<"$out" || {
      echo "FAIL: run-sample $1: no line '$line' in:"$'\n'"$out" >&2
      failures=$((failures + 1))
    }
  done
}

check "" '=== C:\FILES\UTILS\FILES.BBS: the backup FILES.BAK (before the run) against FILES.BBS (after it)' \
  FILES.BAK FILES.BBS
check -t '=== C:\FILES\UTILS\FILES.BBS (left as it was, test mode) against FILES.BAK (the rewritten text)' \
  FILES.BBS FILES.BAK
[ "$failures" = 0 ]
