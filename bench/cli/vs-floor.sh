#!/usr/bin/env bash
# The command line against the plain C FreeType program (ft-floor.c, which
# opens the font file as FreeType does by default: FT_New_Face, a
# memory-mapped file) side by side: the same 95 glyphs (32-126) at 24 pixels
# (18 points at 96 dpi), whole processes taking turns, on a small font and on
# a large font collection. Prints the median ratios of wall and processor
# time and each program's peak resident memory.
#
#   bench/cli/vs-floor.sh [BUILD_DIR]   (default: build; needs -DFC_BUILD_BENCH=ON)
#   RUNS=101 bench/cli/vs-floor.sh      (runs per command, after one warm-up; default 61)
#
# Fonts: DejaVu Sans (fonts-dejavu-core, 757 KB) and the Noto Serif CJK Bold
# collection (fonts-noto-cjk, 27 MB; not installed by tools/setup.sh, which
# no test needs it for: apt-get install fonts-noto-cjk).
# Targets: at most 1.10 x the floor's time, and at most the floor's peak
# memory + 1 MB, for each line. Wall times move with the machine's load;
# the processor time moves less. The -o lines write the same table each run,
# as a build converting again what did not change, which leaves the file as
# it is; the last line, for information, replaces a table with another each
# run (a Code table and a Cdata table in turns), which the file system
# makes cost more (ext4 writes a replacing file out at the rename).
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$FC_ROOT/build}
RUNS=${RUNS:-61}
CLI=$BUILD/cli/font-converter-cli
FLOOR=$BUILD/bench/cli/ft-floor
RUNSTAT=$BUILD/bench/cli/runstat
DEJAVU=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
CJK=/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc

for tool in "$CLI" "$FLOOR" "$RUNSTAT"; do
  [ -x "$tool" ] || { echo "vs-floor.sh: $tool is missing; build $BUILD with -DFC_BUILD_BENCH=ON" >&2; exit 2; }
done
[ -r "$DEJAVU" ] || { echo "vs-floor.sh: $DEJAVU is missing (apt-get install fonts-dejavu-core)" >&2; exit 2; }
[ -r "$CJK" ] || { echo "vs-floor.sh: $CJK is missing (apt-get install fonts-noto-cjk)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }

# All eight commands take turns, so that a change of load hits them alike.
mapfile -t stats < <("$RUNSTAT" "$RUNS" \
  "$FLOOR" "$DEJAVU" 24 32 126 ::: \
  "$CLI" --font-file "$DEJAVU" --size 18 --range "32 - 126" ::: \
  "$CLI" --font-file "$DEJAVU" --size 18 --range "32 - 126" -o "$work/dejavu.inc" ::: \
  "$FLOOR" "$CJK" 24 32 126 ::: \
  "$CLI" --font-file "$CJK" --size 18 --range "32 - 126" ::: \
  "$CLI" --font-file "$CJK" --size 18 --range "32 - 126" -o "$work/cjk.inc" ::: \
  "$CLI" --font-file "$DEJAVU" --size 18 --range "32 - 126" -o "$work/turns.inc" ::: \
  "$CLI" --font-file "$DEJAVU" --size 18 --range "32 - 126" --cdata -o "$work/turns.inc")

echo "$RUNS runs each, medians; $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s | %8s %8s %6s | %7s %7s %6s | %8s %8s %8s | %s\n' \
  "" "floor ms" "ms" ratio "fl cpu" cpu ratio "floor MB" MB "+MB" verdict
printf -- '-%.0s' {1..118}; echo
fail=0
line() {  # line LABEL FLOOR_STATS STATS [info]
  local f=$2 c=$3 info=${4:-}
  [ "$(field exit "$c")" = 0 ] || { echo "$1: the conversion failed (exit $(field exit "$c"))"; fail=1; return; }
  read -r fw cw wr fc cc cr fm cm dm < <(awk -v fw="$(field median_ms "$f")" -v cw="$(field median_ms "$c")" \
    -v fc="$(field cpu_ms "$f")" -v cc="$(field cpu_ms "$c")" \
    -v fm="$(field max_rss_kb "$f")" -v cm="$(field max_rss_kb "$c")" 'BEGIN {
      printf "%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\n",
        fw, cw, cw / fw, fc, cc, cc / fc, fm / 1024, cm / 1024, (cm - fm) / 1024 }')
  local verdict=""
  awk -v r="$wr" 'BEGIN { exit !(r <= 1.10) }' || verdict+="time>1.10x "
  awk -v d="$dm" 'BEGIN { exit !(d <= 1) }' || verdict+="mem>floor+1MB "
  if [ -n "$info" ]; then
    verdict="(no target)"
  elif [ -n "$verdict" ]; then
    fail=1
  fi
  printf '%-28s | %8s %8s %6s | %7s %7s %6s | %8s %8s %8s | %s\n' \
    "$1" "$fw" "$cw" "$wr" "$fc" "$cc" "$cr" "$fm" "$cm" "$dm" "${verdict:-ok}"
}
line "DejaVu Sans, standard output" "${stats[0]}" "${stats[1]}"
line "DejaVu Sans, -o" "${stats[0]}" "${stats[2]}"
line "Noto Serif CJK Bold, stdout" "${stats[3]}" "${stats[4]}"
line "Noto Serif CJK Bold, -o" "${stats[3]}" "${stats[5]}"
line "DejaVu Sans, -o replacing" "${stats[0]}" "${stats[7]}" info
if [ $fail = 0 ]; then echo "all targets met"; else echo "some targets missed (see verdict)"; fi
exit $fail
