#!/usr/bin/env bash
# The Windows command line under Wine, held against the Linux build of the
# same source: the same bytes, messages and exit status for font files over
# a table of settings, and what only Windows can get wrong (replacing files,
# CR LF on standard output, UTF-16 names, the input font under another
# spelling, fonts by name through GDI).
#   tools/windows/test-cli.sh [WINDOWS_CLI.exe] [LINUX_CLI]
# Defaults: build-windows/font-converter-cli.exe and build/cli/font-converter-cli.
# Prints one line per failed check and a summary; exits 1 when any failed.
set -uo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"

win=$(realpath "${1:-$FC_WIN_DIR/font-converter-cli.exe}")
linux=$(realpath "${2:-$FC_ROOT/build/cli/font-converter-cli}")
for program in "$win" "$linux"; do
  [ -f "$program" ] || { echo "missing: $program" >&2; exit 2; }
done
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
serif=/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf
fixture=$FC_ROOT/tests/fonts/fixture.bdf
for font in "$dejavu" "$serif"; do
  [ -f "$font" ] || { echo "missing: $font (fonts-dejavu-core, fonts-liberation2)" >&2; exit 2; }
done

work=$(mktemp -d "$FC_WIN_DIR/test-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

checks=0
failed=0
# check NAME COMMAND...: one check, quiet unless it fails.
check() {
  local name=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
  fi
}

# Runs a program: its standard output in $1.out, standard error in $1.err,
# the exit status in $1.status. Standard input from $STDIN when set.
run_as() {
  local tag=$1 program=$2
  shift 2
  local status
  if [ -n "${STDIN:-}" ]; then
    "$program" "$@" <"$STDIN" >"$tag.out" 2>"$tag.err"
  else
    "$program" "$@" </dev/null >"$tag.out" 2>"$tag.err"
  fi
  status=$?
  echo "$status" >"$tag.status"
}
run_win() { local tag=$1; shift; run_as "$tag" fc_win_wine "$win" "$@"; }
run_linux() { local tag=$1; shift; run_as "$tag" "$linux" "$@"; }

# Whether both builds gave the same bytes, messages and status.
same_run() {
  cmp -s "$1.out" "$2.out" && cmp -s "$1.err" "$2.err" && cmp -s "$1.status" "$2.status" && return 0
  echo "  differs: $1 / $2 (status $(cat "$1.status") / $(cat "$2.status"))" >&2
  diff <(head -c 2000 "$1.err") <(head -c 2000 "$2.err") >&2
  cmp "$1.out" "$2.out" >&2
  return 1
}
status_is() { [ "$(cat "$1.status")" = "$2" ] || { echo "  $1: status $(cat "$1.status"), not $2" >&2; cat "$1.err" >&2; return 1; }; }
same_file() { cmp -s "$1" "$2" || { echo "  $1 and $2 differ" >&2; return 1; }; }
# Every line of the file ends in CR LF: no LF alone, no CR CR.
crlf_only() {
  local lf crlf
  lf=$(tr -cd '\n' <"$1" | wc -c)
  crlf=$(grep -c $'\r$' "$1")
  [ "$lf" -gt 0 ] && [ "$lf" = "$crlf" ] && ! grep -q $'\r\r' "$1" ||
    { echo "  $1: $lf line ends, $crlf of them CR LF" >&2; return 1; }
}
empty() { [ ! -s "$1" ] || { echo "  $1 is not empty:" >&2; head -c 500 "$1" >&2; return 1; }; }
contains() { grep -qF -- "$2" "$1" || { echo "  $1 lacks: $2" >&2; head -c 500 "$1" >&2; return 1; }; }
entries_are() {
  local dir=$1
  shift
  [ "$(ls -A "$dir" | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')" ] ||
    { echo "  $dir holds: $(ls -A "$dir" | tr '\n' ' ')" >&2; return 1; }
}

# ---- The same bytes as Linux for font files, over a table of settings ----
settings=(
  "--size 10"
  "--size 12 --style Bold"
  "--size 12 --style Italic"
  "--size 14 --style Bold_Italic"
  "--size 10 --scan-x"
  "--size 16 --cdata"
  "--size 11 --fixed-width"
  "--size 12 --cdata --scan-x --fixed-width --style Bold"
  "--size 10 --codepage 1251 --range 32_-_255"
  "--size 9 --codepage 1250 --range 32_-_255 --style Italic --scan-x"
)
n=0
for font in "$dejavu" "$serif"; do
  for s in "${settings[@]}"; do
    n=$((n + 1))
    # "_" stands for a space inside one argument ("Bold Italic", "32 - 255").
    read -r -a args <<<"$s"
    args=("${args[@]//_/ }")
    run_win "w$n" --font-file "$font" "${args[@]}"
    run_linux "l$n" --font-file "$font" "${args[@]}"
    check "same bytes: $(basename "$font") $s" same_run "w$n" "l$n"
    check "exit 0: $(basename "$font") $s" status_is "w$n" 0
  done
done
run_win wbdf --font-file "$fixture" --size 9 --range "32 - 255" --cdata
run_linux lbdf --font-file "$fixture" --size 9 --range "32 - 255" --cdata
check "same bytes: a BDF font" same_run wbdf lbdf

# ---- Standard output: CR LF exactly ----
check "standard output ends every line in CR LF" crlf_only w1.out

# ---- -o: a new file, an existing file replaced, nothing left beside it ----
mkdir out
run_win o1 --font-file "$dejavu" --size 12 -o out/table.inc
run_linux lo --font-file "$dejavu" --size 12
check "-o onto a new file: exit 0" status_is o1 0
check "-o writes the bytes of standard output" same_file out/table.inc lo.out
printf 'old text\r\n' >out/table.inc
run_win o2 --font-file "$dejavu" --size 12 -o out/table.inc
check "-o onto an existing file: exit 0" status_is o2 0
check "-o onto an existing file replaces it" same_file out/table.inc lo.out
check "-o leaves nothing beside the file" entries_are out table.inc

# ---- -o onto the input font, under any spelling, is refused ----
cp "$dejavu" Font.ttf
for target in Font.ttf FONT.TTF ./out/../Font.ttf 'out\..\font.ttf'; do
  run_win refused --font-file Font.ttf --size 10 -o "$target"
  check "-o $target onto the input font: exit 1" status_is refused 1
  check "-o $target onto the input font: the message" contains refused.err "it is the input font file 'Font.ttf'"
  check "-o $target onto the input font: the font is untouched" same_file Font.ttf "$dejavu"
done

# ---- -o and --preview naming one file in another case and separator ----
run_win same --font-file "$dejavu" --size 10 -o out/s.inc --preview 'out\S.INC'
check "-o out/s.inc --preview out\\S.INC: exit 1" status_is same 1
check "-o out/s.inc --preview out\\S.INC: the message" contains same.err "-o and --preview name the same file"
check "-o out/s.inc --preview out\\S.INC: nothing written" entries_are out table.inc

# ---- --preview: the same picture ----
run_win wp --font-file "$dejavu" --size 12 -o out/p.inc --preview out/p.png
run_linux lp --font-file "$dejavu" --size 12 -o lp.inc --preview lp.png
check "--preview: exit 0" status_is wp 0
check "--preview: the same PNG bytes" same_file out/p.png lp.png

# ---- A batch into a folder, twice: its files are replaced ----
batch=(--font-file "$serif" --size 8,10 --style "Regular,Bold Italic")
run_linux lb "${batch[@]}" --output-dir batch-linux
run_win b1 "${batch[@]}" --output-dir batch
check "batch: exit 0" status_is b1 0
check "batch: the tables of Linux" diff -r batch batch-linux
for f in batch/*.inc; do printf 'stale\n' >"$f"; done
run_win b2 "${batch[@]}" --output-dir batch
check "batch again: exit 0" status_is b2 0
check "batch again: its files replaced, nothing else left" diff -r batch batch-linux

# ---- --check on the program's own output is silent ----
run_win c1 --check out/table.inc
run_linux lc1 --check out/table.inc
check "--check of its own table: exit 0" status_is c1 0
check "--check of its own table: nothing on standard error" empty c1.err
check "--check: the summary of Linux" same_run c1 lc1
STDIN=out/table.inc run_win c2 --check -
check "--check - (standard input): exit 0 and silent" status_is c2 0
check "--check - (standard input): nothing on standard error" empty c2.err
for n in 5 6 10; do
  cp "w$n.out" "t$n.inc"
  run_win "c$n" --check "t$n.inc"
  check "--check of table $n: exit 0 and silent" status_is "c$n" 0
  check "--check of table $n: nothing on standard error" empty "c$n.err"
done

# ---- Names outside ASCII: a font file, an output file and a batch folder ----
cp "$dejavu" 'Grüße-字体.ttf'
run_win u1 --font-file 'Grüße-字体.ttf' --size 12 -o 'Ausgabe-ö.inc'
run_linux lu1 --font-file 'Grüße-字体.ttf' --size 12
check "a font file named outside ASCII: exit 0" status_is u1 0
check "a font file named outside ASCII: the bytes" same_file 'Ausgabe-ö.inc' lu1.out
run_win u2 --font-file 'Grüße-字体.ttf' --size 10,12 --output-dir 'Ordner-ß'
check "a batch folder named outside ASCII: exit 0" status_is u2 0
check "a batch folder named outside ASCII: its tables" entries_are 'Ordner-ß' DejaVuSans_10.inc DejaVuSans_12.inc
run_win u3 --check 'Ausgabe-ö.inc'
check "--check of a file named outside ASCII" status_is u3 0

# ---- A font by name, through GDI ----
run_win list --list-fonts
check "--list-fonts: Liberation Sans" grep -qx "Liberation Sans" list.out
check "--list-fonts: no vertical (@) names" bash -c '! grep -q "^@" list.out'
run_win n1 --font "Liberation Sans" --size 12 --style Bold -o byname.inc
check "--font 'Liberation Sans': exit 0" status_is n1 0
check "--font 'Liberation Sans': no warning" empty n1.err
check "--font 'Liberation Sans': the table's name" contains byname.inc "Dim LiberationSansBold_12 As Code"
run_win n2 --check byname.inc
check "--font 'Liberation Sans': its table reads back" status_is n2 0
check "--font 'Liberation Sans': its table reads back silently" empty n2.err
run_win n3 --font "Zz No Such Font" --size 10 -o subst.inc
check "a name that is not installed: exit 0" status_is n3 0
check "a name that is not installed: the family that draws it" contains n3.err "'Zz No Such Font' is not installed; drawn with "

echo "test-cli.sh: $((checks - failed)) of $checks checks passed"
[ "$failed" -eq 0 ]
