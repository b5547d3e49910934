#!/usr/bin/env bash
# The Windows installer under Wine, as a person and as a deployment tool use
# it: a silent install for all users, the files, the Start menu entry, the
# uninstall entry and the .fcproj association in place; the command line
# answers from Program Files; a project file opened through the association
# starts the program with that project; a silent uninstall (the entry's
# QuietUninstallString) leaves the Wine prefix as it found it, the user's
# settings kept. Then the same per user (/CurrentUser: the user's own
# programs folder and registry, no administrator rights needed), uninstalled
# with /REMOVESETTINGS, which takes the settings away too.
#   tools/windows/test-installer.sh [SETUP.exe]   (default: tools/windows/installer.sh's)
# Runs in a Wine prefix of its own (a copy of the build's), under Xvfb.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"
version=$(sed -n 's/^project(FontConverter VERSION \([0-9.]*\).*/\1/p' "$FC_ROOT/CMakeLists.txt")
setup=$(realpath "${1:-$FC_WIN_DIR/FontConverter-$version-windows-x64-setup.exe}")
[ -f "$setup" ] || { echo "test-installer.sh: no installer $setup (tools/windows/installer.sh makes it)" >&2; exit 2; }
fc_win_install_packages gui
command -v xdotool >/dev/null || fc_win_apt install -y -qq --no-install-recommends xdotool

fc_win_prefix
work=$(mktemp -d)
prefix=$FC_WIN_DIR/wine-installer
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work" "$prefix"
}
trap cleanup EXIT
rm -rf "$prefix"
cp -a "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix

# An X server of its own: the installer and the program open windows.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
c=$prefix/drive_c
user=$(whoami)

# What the prefix holds: its files (but the temporary folders) and its
# registry keys (Wine writes them out when the server stops).
snapshot() {
  wineserver -w
  (cd "$c" && find . \( -ipath '*/temp' -o -ipath './windows/*' \) -prune -o -print | LC_ALL=C sort)
  grep -h '^\[' "$prefix/system.reg" "$prefix/user.reg" | sed 's/ [0-9]*$//' | LC_ALL=C sort
}
# Keys of ours: the association and the uninstall entry.
our_keys() { grep -h -i -E '^\[.*(fcproj|FontConverter)' "$prefix/system.reg" "$prefix/user.reg" || true; }
reg_value() {  # reg_value KEY [VALUE]: the data, or nothing
  local args=("$1")
  if [ -n "${2:-}" ]; then args+=(/v "$2"); else args+=(/ve); fi
  wine reg query "${args[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*REG_[A-Z_]* *//p' | head -n 1
}
settings_key='HKCU\Software\font-converter\font-converter'

# A project for the association to open: made by the command line shipped
# with the program, on a font file of the tests.
cp "$FC_ROOT/tests/fonts/fixture.bdf" "$work/"
WINEDEBUG=-all wine "$FC_WIN_DIR/font-converter-cli.exe" --font-file "Z:$work/fixture.bdf" --size 9 \
  --save-project "Z:$work/clock.fcproj" >/dev/null 2>&1 || fail "the command line made no project"

# install_check MODE DIR STARTMENU ROOTKEY
install_check() {
  local mode=$1 dir=$2 startmenu=$3 root=$4 f
  for f in font-converter.exe font-converter-cli.exe qxPluginMgr.dll uninstall.exe README.md; do
    [ -f "$dir/$f" ] || fail "$mode: not installed: $dir/$f"
  done
  [ -d "$dir/licences/Qt" ] || fail "$mode: the licence texts are missing"
  [ -f "$startmenu/Font Converter.lnk" ] && pass "$mode: Start menu entry" || fail "$mode: no Start menu entry in $startmenu"
  [ "$(reg_value "$root\\Software\\Classes\\.fcproj")" = FontConverter.Project ] &&
    pass "$mode: .fcproj is a Font Converter project" || fail "$mode: .fcproj is not associated"
  local command
  command=$(reg_value "$root\\Software\\Classes\\FontConverter.Project\\shell\\open\\command")
  grep -qiF 'font-converter.exe" "%1"' <<<"$command" || fail "$mode: the open command is [$command]"
  [ "$(reg_value "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FontConverter" DisplayVersion)" = "$version" ] ||
    fail "$mode: no uninstall entry of version $version"
  local got
  got=$(wine "$(winepath -w "$dir/font-converter-cli.exe")" --version 2>/dev/null | tr -d '\r')
  [ "$got" = "font-converter-cli $version" ] && pass "$mode: the installed command line runs" ||
    fail "$mode: installed font-converter-cli --version: [$got]"

  # The project opened as Explorer opens it (ShellExecute, the association):
  # the program starts with the project's name in its title. Wine's
  # HKEY_CLASSES_ROOT does not show the user's own classes
  # (HKCU\Software\Classes), as Windows' does: there the open command
  # registered is run as Explorer would run it.
  if [ "$root" = HKLM ]; then
    wine start /unix "$work/clock.fcproj" >/dev/null 2>&1 &
  else
    local exe
    exe=$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<<"$command")
    wine "$exe" "$(winepath -w "$work/clock.fcproj")" >/dev/null 2>&1 &
  fi
  local window=""
  for _ in $(seq 120); do
    window=$(xdotool search --name '^Font Converter - clock' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.5
  done
  if [ -n "$window" ]; then pass "$mode: the project opens in the program"; else
    fail "$mode: no window 'Font Converter - clock' within 60 s: $(xdotool search --name 'Font Converter' getwindowname %@ 2>/dev/null | tr '\n' '|')"
  fi
  # Whatever is still open (the program, or a message box about the file)
  # ends with the Wine session.
  wineserver -k || true
  wineserver -w
}

# uninstall ROOTKEY EXTRA_ARGS...: runs the entry's QuietUninstallString.
uninstall() {
  local root=$1
  shift
  local quiet exe args
  quiet=$(reg_value "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FontConverter" QuietUninstallString)
  [ -n "$quiet" ] || { fail "no QuietUninstallString"; return; }
  exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$quiet")
  read -r -a args <<<"${quiet#\"$exe\"}"
  wine "$exe" "${args[@]}" "$@" >/dev/null 2>&1 || fail "the uninstaller failed: $quiet $*"
  # The uninstaller runs on from a copy of itself in the temporary folder.
  wineserver -w
}

wine reg add "$settings_key" /v Kept /d yes /f >/dev/null 2>&1
# What a Windows profile has and Wine's new prefix lacks: the user's own
# classes and uninstall entries, and the user's programs folder. A per-user
# install puts its things in them and leaves them, shared, when it goes.
wine reg add 'HKCU\Software\Classes' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /f >/dev/null 2>&1
mkdir -p "$c/users/$user/AppData/Local/Programs"
before=$(snapshot)

echo "== the installer for all users (the Wine user is an administrator) =="
wine "$setup" /S >/dev/null 2>&1 || fail "the silent install failed"
wineserver -w
install_check "all users" "$c/Program Files/Font Converter" "$c/ProgramData/Microsoft/Windows/Start Menu/Programs" HKLM
[ -z "$(grep -i 'fcproj' "$prefix/user.reg" || true)" ] || fail "all users: the association went to the user's registry"
uninstall HKLM
after=$(snapshot)
[ "$after" = "$before" ] && pass "all users: the uninstall leaves the prefix as it was" ||
  fail "all users: the uninstall left: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 20)"
[ -z "$(our_keys)" ] || fail "all users: keys left: $(our_keys)"
[ "$(reg_value "$settings_key" Kept)" = yes ] && pass "all users: the settings are kept" || fail "all users: the settings are gone"

echo "== the installer for the one user (/CurrentUser) =="
wine "$setup" /S /CurrentUser >/dev/null 2>&1 || fail "the silent per-user install failed"
wineserver -w
install_check "per user" "$c/users/$user/AppData/Local/Programs/Font Converter" \
  "$c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" HKCU
[ -d "$c/Program Files/Font Converter" ] && fail "per user: installed into Program Files"
[ -z "$(grep -i 'fcproj' "$prefix/system.reg" || true)" ] || fail "per user: the association went to the machine's registry"
uninstall HKCU /REMOVESETTINGS
after=$(snapshot)
before_without_settings=$(grep -v -F '[Software\\font-converter' <<<"$before")
[ "$after" = "$before_without_settings" ] && pass "per user: the uninstall leaves the prefix as it was, the settings removed" ||
  fail "per user: the uninstall left: $(diff <(echo "$before_without_settings") <(echo "$after") | grep '^[<>]' | head -n 20)"
[ -z "$(our_keys)" ] || fail "per user: keys left: $(our_keys)"

if [ $failures -eq 0 ]; then echo "test-installer.sh: all checks passed"; else echo "test-installer.sh: $failures failed"; fi
[ $failures -eq 0 ]
