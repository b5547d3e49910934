#!/usr/bin/env bash
# The Windows desktop program under Wine, used as a person uses it, with the
# keyboard, on an X server of its own (Xvfb, openbox): start it; type a font,
# a style and a size into the three boxes; Convert (F5): the clipboard holds
# the table the Windows command line makes from the same settings. Open a
# project (File > Open Project..., the file typed into Windows' file dialog)
# and Convert: the command line's table of that project. Edit the table in
# the Table Text window and quit: the program asks whether to save, and
# stays open when the question is cancelled.
#   tools/windows/test-gui.sh [GUI.exe [CLI.exe]]   (default: build-windows/'s)
# Screenshots of each step are left in build-windows/gui-test/.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"
gui=$(realpath "${1:-$FC_WIN_DIR/font-converter.exe}")
cli=$(realpath "${2:-$FC_WIN_DIR/font-converter-cli.exe}")
for f in "$gui" "$cli"; do [ -f "$f" ] || { echo "test-gui.sh: $f is missing" >&2; exit 2; }; done
fc_win_install_packages gui
fc_win_prefix

shots=$FC_WIN_DIR/gui-test
rm -rf "$shots"
mkdir -p "$shots"
work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
step=0
shot() { step=$((step + 1)); import -window root "$shots/$step-$1.png" 2>/dev/null || true; }
# window NAME_REGEX [SECONDS]: the first window of that name, waited for.
window() {
  local w
  for _ in $(seq $((${2:-60} * 4))); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.25
  done
  return 1
}
keys() { xdotool key --clearmodifiers --delay 60 "$@"; }
type_text() { xdotool type --clearmodifiers --delay 40 "$1"; }
# The clipboard as Wine hands it to X (which drops the CR of CR LF).
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
# clipboard_becomes EXPECTED_FILE: waits until the clipboard holds that text.
clipboard_becomes() {
  local expected
  expected=$(tr -d '\r' <"$1")
  for _ in $(seq 120); do
    [ "$(clipboard)" = "$expected" ] && return 0
    sleep 0.25
  done
  clipboard >"$1.got"
  return 1
}

# Fresh settings: the program starts as a new user meets it.
wine reg delete 'HKCU\Software\font-converter' /f >/dev/null 2>&1 || true
font=Liberation\ Sans style=Bold size=12
wine "$cli" --font "$font" --style "$style" --size "$size" >"$work/expected.inc" 2>"$work/cli.err" ||
  { cat "$work/cli.err" >&2; fail "the command line did not convert $font"; }
cp "$FC_ROOT/tests/fonts/fixture.bdf" "$work/"
wine "$cli" --font-file "Z:$work/fixture.bdf" --size 9 --cdata --save-project "Z:$work/clock.fcproj" \
  -o "Z:$work/project-expected.inc" >/dev/null 2>"$work/cli.err" || { cat "$work/cli.err" >&2; fail "no project made"; }

start=$SECONDS
wine "$gui" >"$work/gui.out" 2>&1 &
if main=$(window '^Font Converter$' 90); then
  pass "the program starts ($((SECONDS - start)) s)"
else
  shot no-window
  fail "no window 'Font Converter' within 90 s: $(cat "$work/gui.out")"
  exit 1
fi
# The window shows before the font list is filled; a person looks first.
sleep 3
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 1
shot started

# The boxes in their order: the font (clicked into: the grid has the focus
# at start), the style, the size.
echo -n "" | xclip -selection clipboard
# The font box: 26 to 169 pixels from the client area's left, 9 to 31 below
# the menu bar (the program is laid out at 96 dpi here).
xdotool mousemove --window "$main" 90 42 click 1
sleep 0.3
keys ctrl+a
type_text "$font"
shot font-typed
keys Tab ctrl+a
type_text "$style"
keys Tab ctrl+a
type_text "$size"
keys Tab F5
if clipboard_becomes "$work/expected.inc"; then
  pass "Convert: the clipboard holds the command line's table ($font, $style, $size)"
else
  fail "Convert: the clipboard differs from the command line's table: $(diff <(tr -d '\r' <"$work/expected.inc") "$work/expected.inc.got" | head -n 8)"
fi
shot converted

# A project, chosen in the file dialog, then converted.
keys ctrl+shift+o
if dialog=$(window '^(Open|Open Project|Open project).*' 30); then
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  sleep 0.5
  type_text "$(winepath -w "$work/clock.fcproj")"
  keys Return
  if window '^Font Converter - clock' 30 >/dev/null; then pass "the project opens"; else
    shot project-not-open
    fail "the project did not open: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  fi
else
  shot no-dialog
  fail "File > Open Project... showed no file dialog"
fi
main=$(window '^Font Converter' 5) || true
xdotool windowactivate --sync "$main" 2>/dev/null || true
keys F5
if clipboard_becomes "$work/project-expected.inc"; then pass "the project converts to the command line's table"; else
  fail "the project's table differs from the command line's: $(diff <(tr -d '\r' <"$work/project-expected.inc") "$work/project-expected.inc.got" | head -n 8)"
fi
shot project-converted

# The table edited in its window, then File > Exit: the question.
keys alt+v t
if data=$(window '^Font Data' 30); then
  xdotool windowactivate --sync "$data" 2>/dev/null || true
  sleep 0.5
  keys ctrl+End
  type_text " ' edited"
  shot edited
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  keys alt+f x
  if question=$(window '^Font Converter$' 30) && [ "$question" != "$main" ]; then
    pass "quitting with an edited table asks"
    shot asked
    xdotool windowactivate --sync "$question" 2>/dev/null || true
    keys Escape
    sleep 2
    if xdotool search --onlyvisible --name '^Font Converter - clock' >/dev/null 2>&1; then
      pass "Cancel keeps the program open"
    else
      fail "the program ended though the question was cancelled"
    fi
  else
    shot not-asked
    fail "quitting with an edited table asked nothing"
  fi
else
  shot no-table-window
  fail "View > Table Text showed no window"
fi

if [ $failures -eq 0 ]; then echo "test-gui.sh: all checks passed"; else echo "test-gui.sh: $failures failed (screenshots in $shots)"; fi
[ $failures -eq 0 ]
