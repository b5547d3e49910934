#!/usr/bin/env bash
# Times the whole font-converter-cli process against a plain C FreeType program
# that opens the same font file and renders the same glyphs once (the floor:
# one FT_Load_Char with rendering per code), and reads each run's peak memory.
#
#   bench/cli/bench.sh [BUILD_DIR]      (default: build; needs -DFC_BUILD_BENCH=ON)
#   RUNS=31 bench/cli/bench.sh          (timed runs per cell, after one warm-up; default 41)
#
# Targets: the converter at most 1.15 x the floor's wall time and at most 4 MB
# peak resident memory; with --font "DejaVu Sans" (a fontconfig look-up) at
# most the floor plus 10 ms; a batch of 32 tables (8 sizes x 4 styles, one
# process) at most 4 x one table's wall time. Times are medians.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$FC_ROOT/build}
RUNS=${RUNS:-41}
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
CLI=$BUILD/cli/font-converter-cli
FLOOR=$BUILD/bench/cli/ft-floor
RUNSTAT=$BUILD/bench/cli/runstat

for tool in "$CLI" "$FLOOR" "$RUNSTAT"; do
  if [ ! -x "$tool" ]; then
    echo "bench.sh: $tool is missing; build $BUILD with -DFC_BUILD_BENCH=ON" >&2
    exit 2
  fi
done
[ -r "$FONT" ] || { echo "bench.sh: $FONT is missing (package fonts-dejavu-core)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# runstat prints "median_ms=.. min_ms=.. max_rss_kb=.. exit=.."; pick a field.
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }

echo "DejaVu Sans, 96 dpi, $RUNS runs per cell, median wall time; $(nproc) CPUs, $(uname -r)"
printf '\n%-3s %-4s %-6s | %8s %8s %5s %7s %9s | %8s %8s %7s | %s\n' \
  pt ppem range "floor ms" "file ms" ratio "file MB" "stdout ms" "name ms" "limit ms" "name MB" verdict
printf -- '-%.0s' {1..112}; echo

fail=0
for size in "12 16" "18 24" "35 47"; do
  read -r pt ppem <<<"$size"
  for range in "32 126" "32 255"; do
    read -r lo hi <<<"$range"
    # The four commands take turns, so that a change of load hits them alike.
    mapfile -t stats < <("$RUNSTAT" "$RUNS" \
      "$FLOOR" "$FONT" "$ppem" "$lo" "$hi" ::: \
      "$CLI" --font-file "$FONT" --size "$pt" --range "$lo - $hi" -o "$work/file.inc" ::: \
      "$CLI" --font-file "$FONT" --size "$pt" --range "$lo - $hi" ::: \
      "$CLI" --font "DejaVu Sans" --size "$pt" --range "$lo - $hi" -o "$work/name.inc")
    floor=${stats[0]} byfile=${stats[1]} tostdout=${stats[2]} byname=${stats[3]}

    f_ms=$(field median_ms "$floor")
    c_ms=$(field median_ms "$byfile")
    s_ms=$(field median_ms "$tostdout")
    n_ms=$(field median_ms "$byname")
    c_mb=$(awk -v k="$(field max_rss_kb "$byfile")" 'BEGIN { printf "%.2f", k / 1024 }')
    n_mb=$(awk -v k="$(field max_rss_kb "$byname")" 'BEGIN { printf "%.2f", k / 1024 }')
    ratio=$(awk -v c="$c_ms" -v f="$f_ms" 'BEGIN { printf "%.2f", c / f }')
    limit=$(awk -v f="$f_ms" 'BEGIN { printf "%.2f", f + 10 }')

    verdict=""
    if [ "$(field exit "$byfile")" != 0 ] || [ "$(field exit "$byname")" != 0 ]; then
      # The run itself failed (for example a cell over 50 x 50): its time is not a conversion.
      # The error is the line after any warnings (codes without a glyph, say).
      why=$("$CLI" --font-file "$FONT" --size "$pt" --range "$lo - $hi" 2>&1 >/dev/null |
        grep -v '^font-converter-cli: warning: ' | head -1 || true)
      verdict="exit $(field exit "$byfile"): ${why#font-converter-cli: }"
    else
      awk -v r="$ratio" 'BEGIN { exit !(r <= 1.15) }' || verdict+="time>1.15x "
      awk -v m="$c_mb" -v n="$n_mb" 'BEGIN { exit !(m <= 4 && n <= 4) }' || verdict+="mem>4MB "
      awk -v n="$n_ms" -v l="$limit" 'BEGIN { exit !(n <= l) }' || verdict+="name>floor+10ms "
      [ -n "$verdict" ] && fail=1
      verdict=${verdict:-ok}
    fi
    printf '%-3s %-4s %-6s | %8s %8s %5s %7s %9s | %8s %8s %7s | %s\n' \
      "$pt" "$ppem" "$lo-$hi" "$f_ms" "$c_ms" "$ratio" "$c_mb" "$s_ms" "$n_ms" "$limit" "$n_mb" "$verdict"
  done
done
# A batch: 8 sizes x 4 styles in one process against one table of the same file.
mapfile -t stats < <("$RUNSTAT" "$RUNS" \
  "$CLI" --font-file "$FONT" --size 12 -o "$work/one.inc" ::: \
  "$CLI" --font-file "$FONT" --size 8,9,10,11,12,14,16,18 --style "Regular,Bold,Italic,Bold Italic" \
    --output-dir "$work")
one_ms=$(field median_ms "${stats[0]}")
batch_ms=$(field median_ms "${stats[1]}")
batch_ratio=$(awk -v b="$batch_ms" -v o="$one_ms" 'BEGIN { printf "%.2f", b / o }')
batch_verdict=ok
[ "$(field exit "${stats[1]}")" = 0 ] || batch_verdict="exit $(field exit "${stats[1]}")"
awk -v r="$batch_ratio" 'BEGIN { exit !(r <= 4) }' || batch_verdict="batch>4x"
[ "$batch_verdict" = ok ] || fail=1
echo
echo "batch of 32 tables (sizes 8-18 x 4 styles, 32-126): $batch_ms ms; one table (12 pt): $one_ms ms;" \
  "ratio $batch_ratio: $batch_verdict"

floor_mb=$(awk -v k="$(field max_rss_kb "$("$RUNSTAT" 3 "$FLOOR" "$FONT" 47 32 255)")" 'BEGIN { printf "%.2f", k / 1024 }')
echo
echo "file: --font-file, output with -o (temporary file and rename included); stdout: the same run"
echo "writing to standard output (/dev/null); name: --font \"DejaVu Sans\" with -o."
echo "floor peak memory (47 ppem, 32-255): $floor_mb MB"
if [ $fail = 0 ]; then echo "all targets met"; else echo "some targets missed (see verdict)"; fi
