#!/usr/bin/env bash
# Sourced by the Windows build scripts (tools/windows/*.sh); run directly, it
# does the whole preparation: `tools/windows/setup.sh [gui]`.
#
# Prepares this Debian 12 machine to cross-build the Windows programs with
# mingw-w64 and to test them under Wine:
#   fc_win_install_packages [gui]  the Debian packages that are missing
#                                  ("gui" adds the X server the desktop program
#                                  needs under Wine)
#   fc_win_enable_deb_src          a deb-src entry, when the machine has none
#   fc_win_fetch_source NAME [VER] a Debian source package, unpacked
#   fc_win_build_sysroot           FreeType, libpng, zlib and GoogleTest as
#                                  static mingw libraries; sets $FC_WIN_SYSROOT
#   fc_win_qt_dir                  where the static Qt of build-qt.sh is (or goes)
#   fc_win_wine PROGRAM [ARGS...]  runs a Windows program in the build's own
#                                  Wine prefix
# Everything is skipped when already done, so a warm machine starts at once.
# As root (CI on a clean clone) or with sudo.

: "${FC_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
FC_WIN_DIR=${FC_WIN_DIR:-$FC_ROOT/build-windows}
# What is slow to make and the same for every clone (the Debian sources, the
# static libraries, the static Qt) is kept outside the clone, each folder
# named after what it is built from, so a fresh clone of a warm machine
# builds none of it again and two versions never share a folder.
FC_WIN_CACHE=${FC_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/font-converter/windows}
# shellcheck disable=SC2034  # used by the scripts that source this file
FC_WIN_TOOLCHAIN=$FC_ROOT/tools/windows/toolchain.cmake
# Compile jobs: the machine is shared, so never more than two.
FC_WIN_JOBS=${FC_WIN_JOBS:-2}
export WINEPREFIX=${WINEPREFIX:-$FC_WIN_DIR/wine}
export WINEDEBUG=${WINEDEBUG:--all}

fc_win_packages=(
  cmake ninja-build pkg-config make perl
  # the cross compilers with POSIX threads (std::thread, std::mutex)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  # unpacking Debian source packages
  dpkg-dev
  # Qt's host tools (moc, rcc, uic) and Qt6HostInfo for the cross Qt build
  qt6-base-dev qt6-base-dev-tools
  # the host build of the converter, whose bytes the Windows build must match
  g++ libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core
  # fonts Wine's GDI finds by name (it reads the system's fonts through
  # fontconfig), and the symbol font the tests build with fontTools
  fonts-liberation2 python3 python3-fonttools
  # running the programs
  wine
)
# The desktop program under Wine: an X server, and what its tests drive and
# read it with (a window manager, the keyboard and mouse, the clipboard,
# screenshots); the installer is made with NSIS.
fc_win_gui_packages=(xvfb xauth openbox xdotool xclip imagemagick nsis)

fc_win_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt waits for a lock another user of the machine holds instead of failing.
fc_win_apt() {
  DEBIAN_FRONTEND=noninteractive fc_win_sudo apt-get -o DPkg::Lock::Timeout=900 "$@"
}

fc_win_install_packages() {
  local wanted=("${fc_win_packages[@]}")
  [ "${1:-}" = gui ] && wanted+=("${fc_win_gui_packages[@]}")
  local missing=() p
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  fc_win_apt update -qq
  fc_win_apt install -y -qq --no-install-recommends "${missing[@]}"
}

# Source packages are listed only where a deb-src entry exists. Adds one for
# the suites the machine installs from, in a file of its own.
fc_win_enable_deb_src() {
  if grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # A source index may still be missing on a machine that has the entry but
    # never updated since it was added.
    apt-cache showsrc zlib >/dev/null 2>&1 || fc_win_apt update -qq
    return 0
  fi
  echo "Adding a deb-src entry: /etc/apt/sources.list.d/fc-debian-src.sources"
  fc_win_sudo tee /etc/apt/sources.list.d/fc-debian-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  fc_win_apt update -qq
}

# The versions of a source package the index lists, newest first.
fc_win_source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u | sort -r -V
}

# fc_win_fetch_source NAME [VERSION]: downloads the source package into the
# cache and unpacks it; prints the unpacked folder. Asks for VERSION first,
# then for each version the index lists, newest first: the mirror does not
# always carry the newest security revision the index names (404).
# Under a lock of the source's name: another clone may fetch it at the same time.
fc_win_fetch_source() {
  mkdir -p "$FC_WIN_CACHE/src"
  (
    flock 8
    fc_win_fetch_source_unlocked "$@"
  ) 8>"$FC_WIN_CACHE/src/.lock-$1"
}
fc_win_fetch_source_unlocked() {
  local name=$1 preferred=${2:-} v dir
  local store=$FC_WIN_CACHE/src
  mkdir -p "$store"
  local candidates=()
  [ -n "$preferred" ] && candidates+=("$preferred")
  # A warm cache answers without asking the index.
  for v in "${candidates[@]}"; do
    dir=$store/$name-${v#*:}
    if [ -f "$dir/.fc-unpacked" ]; then echo "$dir"; return 0; fi
  done
  # The preferred version stays first only while the index lists it.
  local listed
  listed=$(fc_win_source_versions "$name")
  candidates=()
  [ -n "$preferred" ] && grep -qxF -- "$preferred" <<<"$listed" && candidates+=("$preferred")
  while read -r v; do [ -n "$v" ] && [ "$v" != "$preferred" ] && candidates+=("$v"); done <<<"$listed"
  [ ${#candidates[@]} -eq 0 ] && { echo "no source package '$name' is listed" >&2; return 1; }
  for v in "${candidates[@]}"; do
    dir=$store/$name-${v#*:}
    if [ -f "$dir/.fc-unpacked" ]; then echo "$dir"; return 0; fi
  done
  for v in "${candidates[@]}"; do
    dir=$store/$name-${v#*:}
    rm -rf "$dir" "$dir.download"
    mkdir -p "$dir.download"
    if (cd "$dir.download" && fc_win_apt source -qq --download-only "$name=$v" >&2); then
      # apt has checked the files against the signed index; the maintainer's
      # signature would need the Debian keyring, which this does not install.
      dpkg-source --no-check --no-copy -x "$dir.download"/*.dsc "$dir" >&2 || return 1
      rm -rf "$dir.download"
      touch "$dir/.fc-unpacked"
      echo "$dir"
      return 0
    fi
    echo "source package $name=$v could not be downloaded; trying an older one" >&2
    rm -rf "$dir.download"
  done
  echo "no version of the source package '$name' could be downloaded" >&2
  return 1
}

# The Debian version the sysroot's libraries are built from: the version the
# host has installed when the mirror still has its source (then the Windows
# build draws with the same FreeType as the Linux build), else whatever
# fc_win_fetch_source finds.
fc_win_host_version() {
  # A binary-only rebuild (+b1) has no source of its own.
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null | sed 's/+b[0-9]*$//' || true
}

# fc_win_cmake_step BUILD COMMAND...: runs a step of a cross build at the
# lowest priority, its output in BUILD.log, shown when it fails.
fc_win_cmake_step() {
  local build=$1
  shift
  nice -n 19 "$@" >>"$build.log" 2>&1 ||
    { tail -n 30 "$build.log" >&2; echo "cross-building failed: $*; see $build.log" >&2; return 1; }
}

fc_win_cmake_configure() {
  local src=$1 build=$2
  shift 2
  rm -rf "$build" "$build.log"
  fc_win_cmake_step "$build" cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$FC_WIN_TOOLCHAIN" -DFC_WIN_SYSROOT="$FC_WIN_SYSROOT" -DFC_WIN_QT_PREFIX= \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$FC_WIN_SYSROOT" -DBUILD_SHARED_LIBS=OFF "$@"
}

# Cross-builds a CMake project in SRC as a static library into the sysroot.
fc_win_cmake_install() {
  local src=$1 build=$2
  shift 2
  fc_win_cmake_configure "$src" "$build" "$@" &&
    fc_win_cmake_step "$build" cmake --build "$build" -j "$FC_WIN_JOBS" &&
    fc_win_cmake_step "$build" cmake --install "$build"
}

# FreeType with zlib (compressed PCF fonts) and nothing else, libpng, zlib,
# and GoogleTest for the test programs: static mingw libraries with their
# headers, pkg-config files and CMake packages in $FC_WIN_SYSROOT. Rebuilt only when the source versions or this script
# changed.
fc_win_build_sysroot() {
  local zsrc pngsrc ftsrc gtsrc
  zsrc=$(fc_win_fetch_source zlib "$(fc_win_host_version zlib1g-dev)") || return 1
  pngsrc=$(fc_win_fetch_source libpng1.6 "$(fc_win_host_version libpng-dev)") || return 1
  ftsrc=$(fc_win_fetch_source freetype "$(fc_win_host_version libfreetype-dev)") || return 1
  gtsrc=$(fc_win_fetch_source googletest "$(fc_win_host_version googletest)") || return 1
  # The stamp holds what the libraries are made from: the source versions,
  # the steps below and the toolchain file; other edits to this script
  # leave the sysroot (and the Qt built against it) as it is.
  local stamp recipe
  recipe=$(declare -f fc_win_build_sysroot fc_win_build_sysroot_now fc_win_cmake_install fc_win_cmake_configure; cat "$FC_WIN_TOOLCHAIN")
  stamp="$(basename "$zsrc") $(basename "$pngsrc") $(basename "$ftsrc") $(basename "$gtsrc") $(sha256sum <<<"$recipe" | cut -c1-16)"
  FC_WIN_SYSROOT=$FC_WIN_CACHE/sysroot-$(sha256sum <<<"$stamp" | cut -c1-12)
  # The toolchain file reads it from the environment.
  export FC_WIN_SYSROOT
  [ -f "$FC_WIN_SYSROOT/.fc-stamp" ] && [ "$(cat "$FC_WIN_SYSROOT/.fc-stamp")" = "$stamp" ] && return 0
  # Another clone may be building the same folder: the first one builds it,
  # the others wait and find it done.
  (
    flock 9
    [ -f "$FC_WIN_SYSROOT/.fc-stamp" ] && [ "$(cat "$FC_WIN_SYSROOT/.fc-stamp")" = "$stamp" ] && exit 0
    fc_win_build_sysroot_now "$zsrc" "$pngsrc" "$ftsrc" "$gtsrc" "$stamp"
  ) 9>"$FC_WIN_SYSROOT.lock"
}

# fc_win_build_sysroot_now ZLIB LIBPNG FREETYPE GOOGLETEST STAMP: the build
# itself, into $FC_WIN_SYSROOT.
fc_win_build_sysroot_now() {
  local zsrc=$1 pngsrc=$2 ftsrc=$3 gtsrc=$4 stamp=$5
  echo "Cross-building zlib, libpng, FreeType and GoogleTest into $FC_WIN_SYSROOT"
  local work=$FC_WIN_SYSROOT.build
  rm -rf "$FC_WIN_SYSROOT" "$work"
  mkdir -p "$FC_WIN_SYSROOT" "$work"

  # zlib: Debian's tarball lacks win32/ (the DLL's resource file and the
  # MinGW makefile), so only the static library target is built, and put in
  # place under the name the other projects look for.
  fc_win_cmake_configure "$zsrc" "$work/zlib" &&
    fc_win_cmake_step "$work/zlib" cmake --build "$work/zlib" --target zlibstatic -j "$FC_WIN_JOBS" || return 1
  mkdir -p "$FC_WIN_SYSROOT/include" "$FC_WIN_SYSROOT/lib/pkgconfig"
  cp "$zsrc/zlib.h" "$work/zlib/zconf.h" "$FC_WIN_SYSROOT/include/"
  cp "$work/zlib/libzlibstatic.a" "$FC_WIN_SYSROOT/lib/libz.a"
  cp "$work/zlib/zlib.pc" "$FC_WIN_SYSROOT/lib/pkgconfig/"

  fc_win_cmake_install "$pngsrc" "$work/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$FC_WIN_SYSROOT" -DZLIB_LIBRARY="$FC_WIN_SYSROOT/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$FC_WIN_SYSROOT/include" || return 1

  fc_win_cmake_install "$ftsrc" "$work/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY="$FC_WIN_SYSROOT/lib/libz.a" -DZLIB_INCLUDE_DIR="$FC_WIN_SYSROOT/include" || return 1

  fc_win_cmake_install "$gtsrc" "$work/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON || return 1

  rm -rf "$work"
  echo "$stamp" >"$FC_WIN_SYSROOT/.fc-stamp"
}

# The code page tables are read from iconv while the converter is built,
# by a program that must run on this machine (mingw has no iconv): built
# natively once, and again when its source changes. Prints its path.
fc_win_host_codepage_tool() {
  local src=$FC_ROOT/core/codepages/MakeCodePageTables.cpp
  local tool=$FC_WIN_DIR/host/make-codepage-tables
  if [ ! -x "$tool" ] || [ "$src" -nt "$tool" ]; then
    mkdir -p "$(dirname "$tool")"
    g++ -std=c++20 -O2 -Wall -Wextra -o "$tool.new" "$src" && mv "$tool.new" "$tool" || return 1
  fi
  echo "$tool"
}

# fc_win_build_converter BUILD [CMAKE OPTIONS...] -- [TARGETS...]: configures
# (once) and builds the converter for Windows in BUILD, at the lowest
# priority with at most FC_WIN_JOBS jobs.
fc_win_build_converter() {
  local build=$1
  shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  local tool
  tool=$(fc_win_host_codepage_tool) || return 1
  # -O2 as the Linux build has it: GCC 12's -O3 warns falsely of overlapping
  # copies (-Wrestrict) inside libstdc++'s string concatenation.
  cmake -S "$FC_ROOT" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$FC_WIN_TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DFC_BUILD_BENCH=OFF -DFC_HOST_CODEPAGE_TOOL="$tool" -DFC_WIN_SYSROOT="$FC_WIN_SYSROOT" "${options[@]}" >/dev/null
  local target_args=()
  [ ${#targets[@]} -gt 0 ] && target_args=(--target "${targets[@]}")
  nice -n 19 cmake --build "$build" -j "$FC_WIN_JOBS" "${target_args[@]}"
}

# fc_win_qt_licences QT_SOURCE DEST: the licence texts of Qt and of the
# third-party code in its Core, Gui and Widgets, and Debian's copyright file
# of the source package, for the release zip (the static program carries
# them all).
fc_win_qt_licences() {
  local src=$1 dest=$2 d
  mkdir -p "$dest/3rdparty"
  cp -r "$src/LICENSES" "$dest/"
  cp "$src/debian/copyright" "$dest/debian-copyright"
  for d in harfbuzz-ng pcre2 double-conversion md4c easing forkfd sha3 tinycbor rfc6234 blake2 icc; do
    [ -d "$src/src/3rdparty/$d" ] || continue
    mkdir -p "$dest/3rdparty/$d"
    find "$src/src/3rdparty/$d" -maxdepth 1 \( -iname '*licen*' -o -iname 'copying*' \) -exec cp {} "$dest/3rdparty/$d/" \;
  done
}

# The static Qt of build-qt.sh (qt6-base: Core, Gui, Widgets, Test and the
# Windows platform plugin): static, and only what the desktop program and its
# tests use. Debian's +dfsg tarball lacks src/3rdparty/wintab, which tablet
# events need. FreeType, libpng and zlib are the sysroot's, the very
# libraries the converter draws and writes pictures with: Qt's bundled copies
# would put a second FreeType and libpng into the program, and the linker
# would take the converter's FT_ and png_ calls from whichever archive it met
# first. HarfBuzz, PCRE2 and double-conversion stay Qt's own (the converter
# uses none).
fc_win_qt_options=(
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

# fc_win_qt_stamp: what the static Qt is made from: the host's Qt version
# (whose moc, rcc and uic the cross build runs), the options above and the
# versions of the sysroot libraries it is built on (their headers are compiled
# into it). Needs $FC_WIN_SYSROOT (fc_win_build_sysroot).
fc_win_qt_stamp() {
  echo "qt6-base $(fc_win_host_version qt6-base-dev) $(printf '%s\n' "${fc_win_qt_options[@]}" | sha256sum | cut -c1-16) $(cut -d' ' -f1-3 "$FC_WIN_SYSROOT/.fc-stamp")"
}
# fc_win_qt_dir: the folder of that Qt, named after its stamp.
fc_win_qt_dir() {
  local stamp version
  stamp=$(fc_win_qt_stamp) || return 1
  version=$(fc_win_host_version qt6-base-dev)
  version=${version%%+*}
  echo "$FC_WIN_CACHE/qt-${version#*:}-$(sha256sum <<<"$stamp" | cut -c1-12)"
}

# Everything the cross build needs, in order.
fc_win_setup() {
  fc_win_install_packages "$@"
  fc_win_enable_deb_src
  fc_win_build_sysroot
}

# fc_win_wine PROGRAM.exe [ARGS...]: the prefix is made on first use (about
# 25 s), without Wine's dialogs.
# Two test programs may start at once (ctest -j2): the prefix is made under a
# lock, by the first of them.
fc_win_prefix() {
  if [ ! -f "$WINEPREFIX/.fc-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
      flock 9
      if [ ! -f "$WINEPREFIX/.fc-ready" ]; then
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.fc-ready"
      fi
    ) 9>"$WINEPREFIX.lock"
  fi
}
fc_win_wine() {
  fc_win_prefix
  wine "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  fc_win_setup "$@"
  echo "FC_WIN_SYSROOT=$FC_WIN_SYSROOT"
fi
