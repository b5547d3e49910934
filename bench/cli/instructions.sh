#!/usr/bin/env bash
# Counts the instructions of whole font-converter-cli processes and of the
# plain C FreeType floor (bench.sh's cells) under valgrind's callgrind. Unlike
# wall times the counts hardly move when other work shares the machine, so
# they show what a change gained even on a busy one.
#
#   bench/cli/instructions.sh [BUILD_DIR]     (default: build; needs valgrind)
#
# Columns: millions of instructions (Ir) of the floor, of --font-file with -o
# and of --font "DejaVu Sans" with -o, and file / floor. Below: --version
# against the floor started without arguments (the loader's and the start-up
# code's share), and the batch of bench.sh.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$FC_ROOT/build}
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
CLI=$BUILD/cli/font-converter-cli
FLOOR=$BUILD/bench/cli/ft-floor
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is missing" >&2; exit 2; }
for tool in "$CLI" "$FLOOR"; do
  [ -x "$tool" ] || { echo "instructions.sh: $tool is missing; build $BUILD with -DFC_BUILD_BENCH=ON" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Millions of instructions of one command (its exit code does not matter).
count() {
  local log
  log=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true)
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$log" | awk '{ printf "%.2f", $1 / 1e6 }'
}

printf '%-3s %-4s %-6s | %8s %8s %6s | %8s\n' pt ppem range "floor M" "file M" ratio "name M"
printf -- '-%.0s' {1..56}; echo
for size in "12 16" "18 24" "35 47"; do
  read -r pt ppem <<<"$size"
  for range in "32 126" "32 255"; do
    read -r lo hi <<<"$range"
    f=$(count "$FLOOR" "$FONT" "$ppem" "$lo" "$hi")
    c=$(count "$CLI" --font-file "$FONT" --size "$pt" --range "$lo - $hi" -o "$work/file.inc")
    n=$(count "$CLI" --font "DejaVu Sans" --size "$pt" --range "$lo - $hi" -o "$work/name.inc")
    printf '%-3s %-4s %-6s | %8s %8s %6s | %8s\n' "$pt" "$ppem" "$lo-$hi" "$f" "$c" \
      "$(awk -v c="$c" -v f="$f" 'BEGIN { printf "%.2f", c / f }')" "$n"
  done
done
echo
echo "start-up: --version $(count "$CLI" --version) M; the floor without arguments $(count "$FLOOR") M"
echo "batch (sizes 8-18 x 4 styles, 32-126): $(count "$CLI" --font-file "$FONT" --size 8,9,10,11,12,14,16,18 \
  --style "Regular,Bold,Italic,Bold Italic" --output-dir "$work") M;" \
  "one table (12 pt): $(count "$CLI" --font-file "$FONT" --size 12 -o "$work/one.inc") M"
