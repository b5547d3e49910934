#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the same suite
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then
# each fuzz target briefly (built with clang; tests/fuzz/run-long.sh runs them long).
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$FC_ROOT/tools/setup.sh"
fc_install_packages

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

fc_build "$FC_ROOT/build" -DFC_BUILD_BENCH=ON
ctest --test-dir "$FC_ROOT/build" --output-on-failure -j "$jobs"

echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer =="
fc_build "$FC_ROOT/build-asan" -DFC_SANITIZE=ON -DFC_BUILD_BENCH=OFF
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
LSAN_OPTIONS=suppressions=$FC_ROOT/tests/lsan.supp \
  ctest --test-dir "$FC_ROOT/build-asan" --output-on-failure -j "$jobs"

echo "== fuzz targets, a short run each =="
fc_build "$FC_ROOT/build-fuzz" -DFC_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
ctest --test-dir "$FC_ROOT/build-fuzz" --output-on-failure
