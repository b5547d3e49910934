#!/usr/bin/env bash
# Builds Qt (qt6-base: Core, Gui, Widgets, Test and the Windows platform
# plugin) as static x86_64-w64-mingw32 libraries from Debian's source package,
# once, into the cache outside the clone
# (${XDG_CACHE_HOME:-~/.cache}/font-converter/windows/qt-VERSION-KEY, the key
# a digest of the version, the options in setup.sh and the sysroot it is built
# on); later runs, from this clone or any other, find it there and return at
# once. The version is the host's own Qt, whose moc,
# rcc and uic the cross build runs (QT_HOST_PATH).
#
# About 40 to 70 CPU-minutes (51 to 84 minutes on two shared cores) and 2.2 GB of
# build folder, removed afterwards with the source; the installed prefix is
# about 106 MB. The compile runs at the lowest priority
# with at most FC_WIN_JOBS (2) jobs; its output goes to build-windows/qt-build.log.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"

fc_win_setup
qt=$(fc_win_qt_dir)
stamp=$(fc_win_qt_stamp)
ready() { [ -f "$qt/.fc-stamp" ] && [ "$(cat "$qt/.fc-stamp")" = "$stamp" ]; }
if ready; then
  echo "Qt for Windows is ready in $qt"
  exit 0
fi

# Another clone may be building the same Qt: this one waits for it.
mkdir -p "$FC_WIN_CACHE"
exec 9>"$qt.lock"
flock 9
if ready; then
  echo "Qt for Windows is ready in $qt"
  exit 0
fi

host_version=$(fc_win_host_version qt6-base-dev)
src=$(fc_win_fetch_source qt6-base "$host_version")
upstream=${host_version%%+*}
upstream=${upstream#*:}
case "$(basename "$src")" in
  "qt6-base-$upstream"[+-]*) ;;
  *) echo "the source found ($(basename "$src")) is not Qt $upstream, the host's tools' version" >&2; exit 1 ;;
esac

build=$qt.build
log=$FC_WIN_DIR/qt-build.log
stage=$qt.partial
mkdir -p "$FC_WIN_DIR"
rm -rf "$build" "$stage"
echo "Building Qt $upstream for Windows in $build (log: $log)"
start=$(date +%s)
# FC_WIN_QT_PREFIX is empty: no Qt, not even a partial one, is looked for
# while Qt itself is built.
{
  nice -n 19 cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$FC_WIN_TOOLCHAIN" -DFC_WIN_SYSROOT="$FC_WIN_SYSROOT" -DFC_WIN_QT_PREFIX= \
    -DCMAKE_INSTALL_PREFIX="$qt" "${fc_win_qt_options[@]}" &&
    nice -n 19 cmake --build "$build" -j "$FC_WIN_JOBS" &&
    DESTDIR="$stage" cmake --install "$build"
} >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "the Qt build failed; see $log" >&2; exit 1; }

# The licence texts go with the prefix (the release zip carries them); the
# source they come from is removed below.
fc_win_qt_licences "$src" "$stage$qt/share/fc-licences"
# The prefix is put in place whole, so an interrupted build never looks like
# a finished one.
rm -rf "$qt"
mv "$stage$qt" "$qt"
# The 2.2 GB build folder and the 290 MB source tree are not needed again:
# the cache keeps only the installed prefix.
rm -rf "$stage" "$build" "$src"
echo "$stamp" >"$qt/.fc-stamp"
echo "Qt for Windows is ready in $qt ($(du -sh "$qt" | cut -f1), $(( ($(date +%s) - start) / 60 )) minutes)"
