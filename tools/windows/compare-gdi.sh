#!/usr/bin/env bash
# Fonts by name through GDI against the same fonts' files through FreeType:
# Liberation Sans, Serif and Mono and DejaVu Sans, four styles, five sizes,
# codes 33 to 255, each glyph drawn into its character cell by both; counts
# the glyphs with equal pixels and equal advances. Under Wine GDI is Wine's
# (FreeType underneath, with Wine's own choices).
#   tools/windows/compare-gdi.sh        (after tools/windows/build.sh)
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"
build=$FC_WIN_DIR/cli
[ -f "$build/core/libfc_core.a" ] || { echo "build the command line first: tools/windows/build.sh" >&2; exit 2; }
program=$FC_WIN_DIR/compare-gdi.exe
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -I"$FC_ROOT" -o "$program" \
  "$FC_ROOT/tools/windows/compare-gdi.cpp" "$build/core/libfc_core.a" "$build/core/font/libfc_font.a" \
  -L"$FC_WIN_SYSROOT/lib" -lfreetype -lz -lgdi32 -static
fc_win_wine "$program"
