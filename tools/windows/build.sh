#!/usr/bin/env bash
# Cross-builds the command line for Windows: build-windows/font-converter-cli.exe,
# a static x86_64 program that needs no DLL beside it.
#   tools/windows/build.sh          the program
#   tools/windows/build.sh tests    the program and the test programs that
#                                   run under Wine (ctest --test-dir build-windows/cli)
# Installs the Debian packages it needs and builds zlib, libpng, FreeType and
# GoogleTest from Debian's source packages into ~/.cache/font-converter/windows first
# (tools/windows/setup.sh); both are skipped when already done.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"

with_tests=OFF
case "${1:-}" in
  "") ;;
  tests) with_tests=ON ;;
  *) echo "usage: $0 [tests]" >&2; exit 2 ;;
esac

fc_win_setup
build=$FC_WIN_DIR/cli
targets=(font-converter-cli)
# Everything the build defines: the program, the test programs and the DLL.
[ "$with_tests" = ON ] && targets=()
fc_win_build_converter "$build" -DFC_BUILD_UI=OFF -DFC_BUILD_TESTS="$with_tests" -- "${targets[@]}"
x86_64-w64-mingw32-strip -o "$FC_WIN_DIR/font-converter-cli.exe" "$build/cli/font-converter-cli.exe"
echo "$FC_WIN_DIR/font-converter-cli.exe ($(du -h "$FC_WIN_DIR/font-converter-cli.exe" | cut -f1))"
