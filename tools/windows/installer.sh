#!/usr/bin/env bash
# The Windows installer: build-windows/FontConverter-VERSION-windows-x64-setup.exe,
# made by NSIS (Debian's nsis package) from the files of the release zip
# (tools/windows/package.sh, run first): the desktop program, the command
# line, the plug-in library, the README, the docs and the licence texts under
# Program Files (or the user's own programs folder without administrator
# rights), a Start menu entry, .fcproj opening in the program, and an
# uninstaller (tools/windows/installer.nsi says what each does).
#   tools/windows/installer.sh
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"
command -v makensis >/dev/null || { fc_win_apt update -qq; fc_win_apt install -y -qq --no-install-recommends nsis; }

"$FC_ROOT/tools/windows/package.sh" >/dev/null
version=$(sed -n 's/^project(FontConverter VERSION \([0-9.]*\).*/\1/p' "$FC_ROOT/CMakeLists.txt")
name=FontConverter-$version-windows-x64
stage=$FC_WIN_DIR/package/$name
out=$FC_WIN_DIR/$name-setup.exe
work=$FC_WIN_DIR/installer
rm -rf "$work"
mkdir -p "$work"
cp "$FC_ROOT/tools/windows/installer.nsi" "$work/"

# files.nsh: each file of the stage by name, to install and to remove; the
# folders are removed deepest first, and only when empty.
win() { tr '/' '\\' <<<"$1"; }
{
  echo '!ifdef FC_INSTALL'
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f=${f#./}
    dir=$(dirname "$f")
    if [ "$dir" = . ]; then echo "  SetOutPath \"\$INSTDIR\""; else echo "  SetOutPath \"\$INSTDIR\\$(win "$dir")\""; fi
    echo "  File \"$stage/$f\""
  done
  echo '  SetOutPath "$INSTDIR"'
  echo '!endif'
  echo '!ifdef FC_UNINSTALL'
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r f; do
    echo "  Delete \"\$INSTDIR\\$(win "${f#./}")\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
    echo "  RMDir \"\$INSTDIR\\$(win "${d#./}")\""
  done
  echo '!endif'
} >"$work/files.nsh"

rm -f "$out"
(cd "$work" && makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" installer.nsi) >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; echo "makensis failed" >&2; exit 1; }
echo "$out ($(du -h "$out" | cut -f1))"
