#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the same suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer; the batch tests
# under ThreadSanitizer; the command line built without fontconfig; and each
# fuzz target briefly (built with clang; tests/fuzz/run-long.sh runs them
# long). Each build is a preset of CMakePresets.json. Then the web page
# (web/test.sh installs emscripten and Chromium where missing), and last the
# Windows command line, cross-built with mingw-w64 and tested under Wine
# against the Linux build (tools/windows/test.sh).
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$FC_ROOT/tools/setup.sh"
fc_install_packages
cd "$FC_ROOT"

jobs=$(nproc)
# fc_preset NAME: configure, build and test one preset.
fc_preset() {
  echo "== $1 =="
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1" -j "$jobs"
}

fc_preset default
fc_preset asan
fc_preset tsan
fc_preset nofontconfig
fc_preset fuzz

# The web page against the command line just built in build/.
echo "== web =="
"$FC_ROOT/web/test.sh"

# The Windows command line against the same.
"$FC_ROOT/tools/windows/test.sh" "$FC_ROOT/build/cli/font-converter-cli"
