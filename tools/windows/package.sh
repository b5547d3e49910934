#!/usr/bin/env bash
# The Windows release zip: build-windows/FontConverter-VERSION-windows-x64.zip
# with both programs, the plug-in library, the README, its docs and the licence texts
# of everything linked into them (FreeType, libpng, zlib, Qt and the
# third-party code in Qt). Builds what is missing first (tools/windows/build.sh
# and build-gui.sh; the first Qt build takes about 50 minutes).
#   tools/windows/package.sh
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"

"$FC_ROOT/tools/windows/build.sh"
"$FC_ROOT/tools/windows/build-gui.sh"
fc_win_build_sysroot

version=$(sed -n 's/^project(FontConverter VERSION \([0-9.]*\).*/\1/p' "$FC_ROOT/CMakeLists.txt")
name=FontConverter-$version-windows-x64
stage=$FC_WIN_DIR/package/$name
rm -rf "$FC_WIN_DIR/package"
mkdir -p "$stage/licences"
cp "$FC_WIN_DIR/font-converter.exe" "$FC_WIN_DIR/font-converter-cli.exe" "$FC_WIN_DIR/qxPluginMgr.dll" "$stage/"
cp "$FC_ROOT/README.md" "$stage/"
cp -r "$FC_ROOT/docs" "$stage/"

# fc_licence NAME SOURCE FILE...: the library's own licence files and
# Debian's copyright file of its source package.
fc_licence() {
  local lib=$1 src=$2 f
  shift 2
  mkdir -p "$stage/licences/$lib"
  for f in "$@"; do cp "$src/$f" "$stage/licences/$lib/"; done
  cp "$src/debian/copyright" "$stage/licences/$lib/debian-copyright"
}
# The source the sysroot's library was built from, as its stamp names it.
src_of() {
  local dir
  dir=$(tr ' ' '\n' <"$FC_WIN_SYSROOT/.fc-stamp" | grep -m1 "^$1-[0-9]")
  [ -n "$dir" ] && [ -d "$FC_WIN_CACHE/src/$dir" ] || { echo "no source of $1 in $FC_WIN_CACHE/src" >&2; return 1; }
  echo "$FC_WIN_CACHE/src/$dir"
}
fc_licence FreeType "$(src_of freetype)" LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT
fc_licence libpng "$(src_of libpng1.6)" LICENSE
fc_licence zlib "$(src_of zlib)" LICENSE

# Qt's texts are kept with the Qt build (the one FC_WIN_QT_PREFIX names, if
# any); a Qt built before that was done gets them from its source package
# once more.
qt_licences=${FC_WIN_QT_PREFIX:-$(fc_win_qt_dir)}/share/fc-licences
if [ ! -d "$qt_licences" ]; then
  qt_src=$(fc_win_fetch_source qt6-base "$(fc_win_host_version qt6-base-dev)")
  fc_win_qt_licences "$qt_src" "$qt_licences"
fi
cp -r "$qt_licences" "$stage/licences/Qt"

rm -f "$FC_WIN_DIR/$name.zip"
(cd "$FC_WIN_DIR/package" && cmake -E tar cf "$FC_WIN_DIR/$name.zip" --format=zip "$name")
echo "$FC_WIN_DIR/$name.zip ($(du -h "$FC_WIN_DIR/$name.zip" | cut -f1))"
