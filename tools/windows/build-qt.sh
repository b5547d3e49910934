#!/usr/bin/env bash
# Builds Qt (qt6-base: Core, Gui, Widgets, Test and the Windows platform
# plugin) as static x86_64-w64-mingw32 libraries from Debian's source package,
# once, into build-windows/cache/qt; later runs find it there and return at
# once. The version is the host's own Qt, whose moc, rcc and uic the cross
# build runs (QT_HOST_PATH).
#
# About 40 to 70 CPU-minutes (51 to 84 minutes on two shared cores) and 2.2 GB of
# build folder, removed afterwards with the source; the installed prefix is
# about 106 MB. The compile runs at the lowest priority
# with at most FC_WIN_JOBS (2) jobs; its output goes to build-windows/qt-build.log.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"

# Static, and only what the desktop program and its tests use. Debian's
# +dfsg tarball lacks src/3rdparty/wintab, which tablet events need.
# FreeType, libpng and zlib are the sysroot's, the very libraries the
# converter draws and writes pictures with: Qt's bundled copies would put a
# second FreeType and libpng into the program, and the linker would take
# the converter's FT_ and png_ calls from whichever archive it met first.
# HarfBuzz, PCRE2 and double-conversion stay Qt's own (the converter uses none).
qt_options=(
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_testlib=ON
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF
  -DFEATURE_system_zlib=ON -DFEATURE_system_png=ON -DFEATURE_system_freetype=ON
  -DFEATURE_freetype=ON -DFEATURE_png=ON
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
)

fc_win_setup

host_version=$(fc_win_host_version qt6-base-dev)
# Qt is rebuilt for other versions of the libraries it takes from the
# sysroot (their headers are compiled into it); the libraries themselves
# are linked only into the program.
sysroot_versions=$(cut -d' ' -f1-3 "$FC_WIN_SYSROOT/.fc-stamp")
stamp="qt6-base $host_version $(printf '%s\n' "${qt_options[@]}" | sha256sum | cut -c1-16) $sysroot_versions"
if [ -f "$FC_WIN_QT/.fc-stamp" ] && [ "$(cat "$FC_WIN_QT/.fc-stamp")" = "$stamp" ]; then
  echo "Qt for Windows is ready in $FC_WIN_QT"
  exit 0
fi

src=$(fc_win_fetch_source qt6-base "$host_version")
upstream=${host_version%%+*}
upstream=${upstream#*:}
case "$(basename "$src")" in
  "qt6-base-$upstream"[+-]*) ;;
  *) echo "the source found ($(basename "$src")) is not Qt $upstream, the host's tools' version" >&2; exit 1 ;;
esac

build=$FC_WIN_DIR/qt-build
log=$FC_WIN_DIR/qt-build.log
stage=$FC_WIN_QT.partial
rm -rf "$build" "$stage"
echo "Building Qt $upstream for Windows in $build (log: $log)"
start=$(date +%s)
# FC_WIN_QT_PREFIX is empty: no Qt, not even a partial one, is looked for
# while Qt itself is built.
{
  nice -n 19 cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$FC_WIN_TOOLCHAIN" -DFC_WIN_QT_PREFIX= \
    -DCMAKE_INSTALL_PREFIX="$FC_WIN_QT" "${qt_options[@]}" &&
    nice -n 19 cmake --build "$build" -j "$FC_WIN_JOBS" &&
    DESTDIR="$stage" cmake --install "$build"
} >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "the Qt build failed; see $log" >&2; exit 1; }

# The licence texts go with the prefix (the release zip carries them); the
# source they come from is removed below.
fc_win_qt_licences "$src" "$stage$FC_WIN_QT/share/fc-licences"
# The prefix is put in place whole, so an interrupted build never looks like
# a finished one.
rm -rf "$FC_WIN_QT"
mv "$stage$FC_WIN_QT" "$FC_WIN_QT"
# The 2.2 GB build folder and the 290 MB source tree are not needed again:
# the cache keeps only the installed prefix.
rm -rf "$stage" "$build" "$src"
echo "$stamp" >"$FC_WIN_QT/.fc-stamp"
echo "Qt for Windows is ready in $FC_WIN_QT ($(du -sh "$FC_WIN_QT" | cut -f1), $(( ($(date +%s) - start) / 60 )) minutes)"
