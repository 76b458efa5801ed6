#!/usr/bin/env bash
# Builds the Debian package of the build tree $1 with cpack, checks what it
# holds, and runs lintian on it: no error and no warning. Exits 77 (skipped)
# where lintian or the package tools are not installed.
set -euo pipefail
build="$1"
for tool in lintian dpkg-deb dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (apt-get install lintian dpkg-dev file): the Debian package is not checked"
    exit 77
  fi
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tallier-package-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
debs=("$scratch"/tallier_1.0-1_*.deb)
[ -f "${debs[0]}" ] || { fail "no tallier_1.0-1_*.deb in:"$'\n'"$(ls "$scratch")"; exit 1; }
deb="${debs[0]}"

[ "$(dpkg-deb -f "$deb" Version)" = 1.0-1 ] || fail "version $(dpkg-deb -f "$deb" Version), expected 1.0-1"
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
case "$maintainer" in
  *example.org* | "") fail "placeholder maintainer '$maintainer'" ;;
esac

dpkg-deb -x "$deb" "$scratch/root"
doc="$scratch/root/usr/share/doc/tallier"
[ -x "$scratch/root/usr/bin/tallier" ] || fail "usr/bin/tallier is missing"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "usr/share/doc/tallier/copyright is missing or not in the machine-readable format"
gzip -dc "$doc/changelog.Debian.gz" | head -n 1 | grep -qx 'tallier (1.0-1) unstable; urgency=medium' ||
  fail "usr/share/doc/tallier/changelog.Debian.gz does not start with the entry of 1.0-1"
[ -f "$scratch/root/usr/share/bash-completion/completions/tallier" ] ||
  fail "usr/share/bash-completion/completions/tallier is missing"
[ -f "$doc/examples/tallier.logrotate" ] || fail "usr/share/doc/tallier/examples/tallier.logrotate is missing"
for f in tallier.service crontab; do
  grep -qF "/usr/bin/tallier -cTALLIER.CFG" "$doc/examples/$f" || fail "examples/$f does not run /usr/bin/tallier"
done

report="$(lintian "$deb" 2>&1)" || true
if grep -E '^[EW]: ' <<<"$report"; then fail "lintian:"$'\n'"$report"; fi

[ "$failures" = 0 ] || exit 1
echo "$(basename "$deb") is clean"
