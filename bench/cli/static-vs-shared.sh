#!/usr/bin/env bash
# The command line as the Debian package has it (FreeType and zlib loaded as
# the system's shared libraries) against the portable build that links them
# in (-DFC_STATIC_FREETYPE=ON): whole processes taking turns, the 95 glyphs
# (32-126) of DejaVu Sans at 18 points, to standard output; and a build
# script's loop of 32 tables. Prints the medians of wall and processor time,
# page faults and peak resident memory, and the stripped files' sizes.
#
#   bench/cli/static-vs-shared.sh [BUILD_DIR]   (default: build, the shared one;
#                                                needs -DFC_BUILD_BENCH=ON)
#   RUNS=101 bench/cli/static-vs-shared.sh      (runs per command; default 61)
#
# The static build goes into BUILD_DIR-static (the command line only). No
# target: the figures say what the package's choice costs at every start.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(realpath "${1:-$FC_ROOT/build}")
STATIC=$BUILD-static
RUNS=${RUNS:-61}
RUNSTAT=$BUILD/bench/cli/runstat
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -x "$RUNSTAT" ] || { echo "static-vs-shared.sh: $RUNSTAT is missing; build $BUILD with -DFC_BUILD_BENCH=ON" >&2; exit 2; }
[ -r "$FONT" ] || { echo "static-vs-shared.sh: $FONT is missing (apt-get install fonts-dejavu-core)" >&2; exit 2; }

# Built as BUILD_DIR is, so that only the linking of FreeType differs.
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
cmake -S "$FC_ROOT" -B "$STATIC" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DFC_STATIC_FREETYPE=ON \
  -DFC_BUILD_UI=OFF -DFC_BUILD_TESTS=OFF -DFC_BUILD_BENCH=OFF >/dev/null
cmake --build "$STATIC" --target font-converter-cli -j "${JOBS:-6}" >/dev/null
SHARED_CLI=$BUILD/cli/font-converter-cli
STATIC_CLI=$STATIC/cli/font-converter-cli
grep -q 'libfreetype' <<<"$(readelf -d "$SHARED_CLI")" ||
  { echo "static-vs-shared.sh: $SHARED_CLI does not load FreeType as a shared library" >&2; exit 2; }
grep -q 'libfreetype' <<<"$(readelf -d "$STATIC_CLI")" &&
  { echo "static-vs-shared.sh: the static build still loads FreeType (no libfreetype.a?)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A build script's loop: 32 tables, one process each.
cat >"$work/loop.sh" <<EOF
#!/bin/sh
for size in 8 9 10 11 12 14 16 18; do
  for style in Regular Bold Italic "Bold Italic"; do
    "\$1" --font-file "$FONT" --size \$size --style "\$style" >/dev/null || exit 1
  done
done
EOF
chmod +x "$work/loop.sh"

args=(--font-file "$FONT" --size 18 --range "32 - 126")
mapfile -t stats < <("$RUNSTAT" "$RUNS" "$SHARED_CLI" "${args[@]}" ::: "$STATIC_CLI" "${args[@]}")
mapfile -t loops < <("$RUNSTAT" $(((RUNS + 9) / 10)) "$work/loop.sh" "$SHARED_CLI" ::: "$work/loop.sh" "$STATIC_CLI")

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }
echo "$RUNS runs (the loops $(((RUNS + 9) / 10))), medians; $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-36s | %8s %8s %8s %8s | %s\n' "" "wall ms" "cpu ms" "minflt" "RSS MB" "stripped KB"
row() {  # row LABEL STATS CLI
  [ "$(field exit "$2")" = 0 ] || { echo "$1: failed (exit $(field exit "$2"))"; exit 1; }
  strip -o "$work/stripped" "$3"
  printf '%-36s | %8s %8s %8s %8.2f | %s\n' "$1" "$(field median_ms "$2")" "$(field cpu_ms "$2")" \
    "$(field minflt "$2")" "$(awk -v k="$(field max_rss_kb "$2")" 'BEGIN { print k / 1024 }')" \
    "$(($(stat -c %s "$work/stripped") / 1024))"
}
row "shared FreeType (package), 1 table" "${stats[0]}" "$SHARED_CLI"
row "static FreeType (portable), 1 table" "${stats[1]}" "$STATIC_CLI"
row "shared FreeType, 32 tables" "${loops[0]}" "$SHARED_CLI"
row "static FreeType, 32 tables" "${loops[1]}" "$STATIC_CLI"
