#!/usr/bin/env bash
# The bash completion file $2 for the binary $1: it offers every switch that
# --help names (so a switch added without completion fails here), and file
# names after -c and -d, attached or as the next word. Needs bash alone.
set -euo pipefail
binary="$1"
completion="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tallier-completion-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0

# shellcheck source=/dev/null
source "$completion"
function="$(complete -p tallier | sed -n 's/.*-F \([^ ]*\) tallier$/\1/p')"
[ -n "$function" ] || { echo "FAIL: $completion registers no function for tallier" >&2; exit 1; }

# What bash offers for the words of a command line, the last one being
# completed: one per line, sorted.
offers() {
  COMP_WORDS=(tallier "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {  # description, expected lines, words...
  local what="$1" expected="$2"
  shift 2
  local got
  got="$(offers "$@")"
  [ "$got" = "$expected" ] || {
    echo "FAIL: $what: offered"$'\n'"$got"$'\n'"expected"$'\n'"$expected" >&2
    failures=$((failures + 1))
  }
}

# The switches of the help text that a shell word can start with: the names
# before the two blanks of each switch line, without their values.
switches="$("$binary" --help | sed -n 's/^  \([-/?][^ ]*\( [^ ][^ ]*\)*\)  .*/\1/p' |
  sed 's/, /\n/g; s/<[^>]*>$//' | grep '^-' | sort)"
[ -n "$switches" ] || { echo "FAIL: no switch found in --help" >&2; exit 1; }

cd "$scratch"
mkdir FILES
touch TALLIER.CFG TEST.CFG 'MY BOARD.CFG' -- -x
# A file named like a switch in the directory changes nothing ("-?" is no
# pattern).
expect "every switch" "$switches" -
expect "a long switch" "--quiet" --q
expect "the -no switches" "$(printf '%s\n' -nodates -nolog -nomailer -noupdate)" -no
expect "a configuration file attached" "$(printf '%s\n' -cTALLIER.CFG -cTEST.CFG)" -cT
expect "a configuration file as the next word" "$(printf '%s\n' TALLIER.CFG TEST.CFG)" -c T
expect "a name with a blank is one word" "MY BOARD.CFG" -c M
expect "a listing's directory" "-dFILES" -dF
expect "after other switches" "-dFILES" -nolog -dF
expect "no file names for another switch" "" -l T

[ "$failures" = 0 ] || exit 1
echo "the completion offers $(wc -l <<<"$switches") switches and file names"
