#!/usr/bin/env bash
# Installs the build tree given as $1 into a scratch prefix and runs the
# installed binary: the files land where a packaged tool keeps them, the
# binary runs without the build tree, and it reads the example configuration.
set -euo pipefail
build="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tallier-install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the installed binary in $board with the clock pinned; sets $out and $rc.
run() {
  rc=0
  out="$(cd "$board" && env LC_ALL=C TZ=UTC TALLIER_NOW="${now:-2026-12-22T06:00:00}" TALLIER_DRIVE_C="$board" \
    "$prefix/bin/tallier" "$@" 2>&1)" || rc=$?
}

expect_rc() {
  [ "$rc" = "$1" ] || fail "$2: exit status $rc, expected $1"
}

expect_line() {
  grep -aqxF -- "$1" <<<"$out" || fail "$2: no line '$1' in:"$'\n'"$out"
}

cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/tallier" ] || fail "bin/tallier is missing or not executable"
man="$prefix/share/man/man1/tallier.1.gz"
if gzip -t "$man" 2>/dev/null; then
  cmp -s <(gzip -dc "$man") "$source_dir/docs/tallier.1" || fail "the installed manual page is not docs/tallier.1"
else
  fail "share/man/man1/tallier.1.gz is missing or not gzip data"
fi
doc="$prefix/share/doc/tallier"
for f in TALLIER.CFG README.md examples/tallier.service examples/tallier.timer examples/crontab \
  examples/tallier.logrotate examples/board/TALLIER.CFG examples/board/MAX/AREA.DAT; do
  [ -f "$doc/$f" ] || fail "share/doc/tallier/$f is missing"
done
cmp -s "$prefix/share/bash-completion/completions/tallier" "$source_dir/examples/tallier.bash-completion" ||
  fail "share/bash-completion/completions/tallier is missing or not examples/tallier.bash-completion"
cmp -s "$doc/TALLIER.CFG" "$source_dir/examples/TALLIER.CFG" || fail "the example configuration changed on the way"
# The scheduling examples run the binary where this install put it, and
# differ from the checkout's (which name /usr/local/bin/tallier) in that alone.
for f in tallier.service crontab; do
  grep -qF "$prefix/bin/tallier -cTALLIER.CFG --quiet" "$doc/examples/$f" ||
    fail "examples/$f does not run $prefix/bin/tallier quietly"
  cmp -s <(sed "s|$prefix/bin/tallier|/usr/local/bin/tallier|" "$doc/examples/$f") "$source_dir/examples/$f" ||
    fail "examples/$f differs from the checkout's in more than the binary"
done

board="$scratch/board"
mkdir "$board"

run -h
expect_rc 1 "usage text"
expect_line "Usage:" "usage text"
expect_line 'current directory, and the Maximus log file at \MAX\MAX.LOG' "usage text"

run -nolog
expect_rc 0 "run on an empty board"
mark=$'\xFE'
expect_line "$mark TALLIER begin execution on    : Tue Dec 22 06:00:00 2026" "run on an empty board"
expect_line "* Config file not found: TALLIER.CFG" "run on an empty board"
expect_line "$mark End of processing." "run on an empty board"

# The example configuration is read whole: no keyword of it is refused. Its
# AREA.DAT is not on the empty board, so the run saves nothing and ends with
# 2. It keeps its status file, and the lock beside it, in C:\MAX.
cp "$doc/TALLIER.CFG" "$board/EXAMPLE.CFG"
mkdir "$board/MAX"
run -cexample.cfg -nolog
expect_rc 2 "run with the example configuration"
expect_line "$mark Reading Config File           : example.cfg" "run with the example configuration"
if grep -aq "Invalid" <<<"$out"; then fail "the example configuration has an invalid line:"$'\n'"$out"; fi

now=2026-12-22 run -nolog
expect_rc 1 "malformed TALLIER_NOW"

[ "$failures" = 0 ] || exit 1
echo "installed tree under $prefix works"
