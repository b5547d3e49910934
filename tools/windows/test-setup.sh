#!/usr/bin/env bash
# The source download of setup.sh when the mirror lacks a version its index
# names: apt answers 404 for the newest security revision of libpng more
# often than not, and the build must go on with the next version. apt and
# dpkg-source are stood in for here, so the fallback is tried on every run,
# whatever the mirror has today, without the network.
#   tools/windows/test-setup.sh
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FC_WIN_DIR=$work/build-windows
FC_WIN_CACHE=$work/cache
# shellcheck source=tools/windows/setup.sh
source "$FC_ROOT/tools/windows/setup.sh"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The index the stand-in apt answers from, and the versions whose files the
# mirror no longer has.
index=()
missing=()
fc_win_source_versions() { printf '%s\n' "${index[@]}" | sort -u | sort -r -V; }
fc_win_apt() {
  # fc_win_apt source -qq --download-only NAME=VERSION, run in the download folder.
  local wanted=${*: -1} v
  echo "${wanted#*=}" >>"$work/downloads"
  for v in "${missing[@]}"; do
    if [ "${wanted#*=}" = "$v" ]; then
      echo "E: Failed to fetch http://mirror.invalid/pool/${wanted%%=*}.dsc  404  Not Found" >&2
      return 100
    fi
  done
  echo "Source: ${wanted%%=*}" >"${wanted%%=*}_${wanted#*=}.dsc"
}
dpkg-source() {
  # dpkg-source --no-check --no-copy -x FILE.dsc DIR
  mkdir -p "${*: -1}"
  cp "${*: -2:1}" "${*: -1}/"
}

# fetch NAME [VERSION]: fc_win_fetch_source's folder, or "failed"; its
# messages in $work/err, the versions it tried to download in $work/downloads.
fetch() {
  : >"$work/downloads"
  fc_win_fetch_source "$@" 2>"$work/err" || echo failed
}
downloads() { paste -sd' ' "$work/downloads"; }

# The installed version's source is gone from the mirror: the next one listed.
index=(1.6.39-2 1.6.39-2+deb12u1 1.6.39-2+deb12u2)
missing=(1.6.39-2+deb12u2)
got=$(fetch libpng1.6 1.6.39-2+deb12u2)
[ "$got" = "$FC_WIN_CACHE/src/libpng1.6-1.6.39-2+deb12u1" ] || fail "the version after a 404: got '$got'"
[ -f "$got/libpng1.6_1.6.39-2+deb12u1.dsc" ] || fail "the fallback version was not unpacked into $got"
grep -q "libpng1.6=1.6.39-2+deb12u2 could not be downloaded; trying an older one" "$work/err" ||
  fail "no word of the 404: $(cat "$work/err")"
[ "$(downloads)" = "1.6.39-2+deb12u2 1.6.39-2+deb12u1" ] || fail "tried $(downloads)"
[ ! -e "$FC_WIN_CACHE/src/libpng1.6-1.6.39-2+deb12u2" ] || fail "the failed version left a folder"
[ ! -e "$FC_WIN_CACHE/src/libpng1.6-1.6.39-2+deb12u2.download" ] || fail "the failed download left a folder"

# Asked again (a warm cache): the unpacked fallback, nothing downloaded.
got=$(fetch libpng1.6 1.6.39-2+deb12u2)
[ "$got" = "$FC_WIN_CACHE/src/libpng1.6-1.6.39-2+deb12u1" ] || fail "warm cache: got '$got'"
[ -z "$(downloads)" ] || fail "warm cache downloaded $(downloads)"

# A version the index no longer lists is not asked for: the newest listed is.
index=(1.2.13-1 1.2.13.dfsg-1)
missing=()
got=$(fetch zlib 1.2.11-9)
[ "$got" = "$FC_WIN_CACHE/src/zlib-1.2.13.dfsg-1" ] || fail "an unlisted version: got '$got'"
[ "$(downloads)" = "1.2.13.dfsg-1" ] || fail "an unlisted version: tried $(downloads)"

# Every listed version gone: a clear failure, nothing left behind.
index=(2.12.1+dfsg-5 2.12.1+dfsg-5+deb12u3)
missing=(2.12.1+dfsg-5 2.12.1+dfsg-5+deb12u3)
got=$(fetch freetype 2.12.1+dfsg-5+deb12u3)
[ "$got" = failed ] || fail "every version 404: got '$got'"
grep -q "no version of the source package 'freetype' could be downloaded" "$work/err" ||
  fail "every version 404: $(cat "$work/err")"
! ls -d "$FC_WIN_CACHE"/src/freetype-* >/dev/null 2>&1 || fail "every version 404 left $(ls -d "$FC_WIN_CACHE"/src/freetype-*)"

# Nothing listed at all (no deb-src entry): said so.
index=()
got=$(fetch qt6-base 6.4.2+dfsg-10)
[ "$got" = failed ] || fail "nothing listed: got '$got'"
grep -q "no source package 'qt6-base' is listed" "$work/err" || fail "nothing listed: $(cat "$work/err")"

if [ $failures -ne 0 ]; then
  echo "test-setup.sh: $failures failures" >&2
  exit 1
fi
echo "test-setup.sh: the source download falls back past a 404 as it should"
