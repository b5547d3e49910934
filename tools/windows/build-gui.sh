#!/usr/bin/env bash
# Cross-builds the desktop program for Windows: build-windows/font-converter.exe,
# a static x86_64 GUI program, and build-windows/qxPluginMgr.dll, the plug-in
# library it loads from its own folder.
#   tools/windows/build-gui.sh
# Qt is built statically from Debian's qt6-base source package first, once,
# into the cache outside the clone (tools/windows/build-qt.sh: about 50 minutes
# on two cores); later runs, from any clone, find it there. The packages, the sysroot and the
# code page generator come from tools/windows/setup.sh as for the command line.
#   FC_WIN_QT_PREFIX=/path/to/qt tools/windows/build-gui.sh    links that Qt instead
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"

# FC_WIN_QT_PREFIX names a Qt of one's own instead (a static x86_64-w64-mingw32
# Qt 6 of the host tools' version), say a modified one to relink with.
if [ -n "${FC_WIN_QT_PREFIX:-}" ]; then
  fc_win_setup
  qt=$(realpath "$FC_WIN_QT_PREFIX")
else
  "$FC_ROOT/tools/windows/build-qt.sh"
  fc_win_setup
  qt=$(fc_win_qt_dir)
fi
build=$FC_WIN_DIR/gui
# CMake keeps the Qt it found: another Qt needs a build folder of its own.
if [ -f "$build/.fc-qt" ] && [ "$(cat "$build/.fc-qt")" != "$qt" ]; then rm -rf "$build"; fi
mkdir -p "$build"
echo "$qt" >"$build/.fc-qt"
fc_win_build_converter "$build" -DFC_BUILD_UI=ON -DFC_BUILD_TESTS=OFF -DFC_WIN_QT_PREFIX="$qt" \
  -- font-converter qxPluginMgr
x86_64-w64-mingw32-strip -o "$FC_WIN_DIR/font-converter.exe" "$build/ui/font-converter.exe"
x86_64-w64-mingw32-strip -o "$FC_WIN_DIR/qxPluginMgr.dll" "$build/run/hostlink/qxPluginMgr.dll"
for f in font-converter.exe qxPluginMgr.dll; do
  echo "$FC_WIN_DIR/$f ($(du -h "$FC_WIN_DIR/$f" | cut -f1))"
done
