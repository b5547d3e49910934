#!/usr/bin/env bash
# Times --check on hostile include files and reads each run's peak memory:
# whatever the input, the check must end within 2 s and 64 MB.
#
#   bench/cli/hostile-check.sh [BUILD_DIR] [CLI]   (default: build; needs -DFC_BUILD_BENCH=ON for runstat)
#   RUNS=1 bench/cli/hostile-check.sh build /path/to/older/font-converter-cli
#
# CLI defaults to BUILD_DIR/cli/font-converter-cli; name another one (an older
# build) to compare. Every run is held to 4 GB of address space and killed
# after 30 s, so that a reader without bounds cannot take the machine.
# The inputs, made here:
#   glyphs-2m    100,000 "' Code for A" lines and "  $FF,_" lines under a height-50 header (2.3 MB)
#   glyphs-23m   the same with 1,000,000 of each (23 MB)
#   tokens-10m   10 MB of "x " on the table's first line
#   /dev/zero    no end at all
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$FC_ROOT/build}
CLI=${2:-$BUILD/cli/font-converter-cli}
RUNS=${RUNS:-5}
RUNSTAT=$BUILD/bench/cli/runstat

for tool in "$CLI" "$RUNSTAT"; do
  if [ ! -x "$tool" ]; then
    echo "hostile-check.sh: $tool is missing; build $BUILD with -DFC_BUILD_BENCH=ON" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# repeat TEXT COUNT: the text (awk escapes such as \r\n allowed) COUNT times.
repeat() { awk -v n="$2" -v s="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%s", s }'; }
head='$ifndef _X_inc_\r\n$define _X_inc_\r\n\r\nDim X As Code = '
header="$head"'$32,$07,_ \047 Font Height, Amount of bytes per Y\r\n'
foot='\r\n  $FF\r\n\r\n$endif  \047 _X_inc_\r\n'
{ repeat "$header" 1; repeat '\047 Code for A\r\n  $FF,_\r\n' 100000; repeat "$foot" 1; } >"$work/glyphs-2m.inc"
{ repeat "$header" 1; repeat '\047 Code for A\r\n  $FF,_\r\n' 1000000; repeat "$foot" 1; } >"$work/glyphs-23m.inc"
{ repeat "$head" 1; repeat 'x ' 5242880; repeat "$foot" 1; } >"$work/tokens-10m.inc"

# runstat prints "median_ms=.. min_ms=.. max_rss_kb=.. exit=.."; pick a field.
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$2"; }
capped='ulimit -v 4194304; exec timeout -s KILL 30 "$0" --check "$1"'

echo "$CLI --check, $RUNS runs per input, median wall time; $(nproc) CPUs, $(uname -r)"
printf '\n%-12s %9s | %9s %9s %12s %5s | %s\n' input bytes "ms" "peak MB" "stderr bytes" exit verdict
printf -- '-%.0s' {1..78}; echo
fail=0
for input in "$work/glyphs-2m.inc" "$work/glyphs-23m.inc" "$work/tokens-10m.inc" /dev/zero; do
  stats=$("$RUNSTAT" "$RUNS" sh -c "$capped" "$CLI" "$input")
  ms=$(field median_ms "$stats")
  mb=$(awk -v k="$(field max_rss_kb "$stats")" 'BEGIN { printf "%.1f", k / 1024 }')
  status=$(field exit "$stats")
  errbytes=$(sh -c "$capped" "$CLI" "$input" 2>&1 >/dev/null | wc -c || true)
  bytes=$([ -f "$input" ] && stat -c %s "$input" || echo endless)
  verdict=""
  awk -v m="$ms" 'BEGIN { exit !(m <= 2000) }' || verdict+="time>2s "
  awk -v m="$mb" 'BEGIN { exit !(m <= 64) }' || verdict+="mem>64MB "
  case "$status" in 0 | 1) ;; *) verdict+="killed($status) " ;; esac
  [ -n "$verdict" ] && fail=1
  printf '%-12s %9s | %9s %9s %12s %5s | %s\n' "$(basename "$input" .inc)" "$bytes" "$ms" "$mb" "$errbytes" \
    "$status" "${verdict:-ok}"
done
exit "$fail"
