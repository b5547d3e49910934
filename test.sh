#!/usr/bin/env bash
# Installs what is missing, checks the C and C++ files against .clang-format,
# builds, and runs every test; then the same suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer; the batch tests
# under ThreadSanitizer; the command line built without fontconfig; and each
# fuzz target briefly (built with clang; tests/fuzz/run-long.sh runs them
# long). Each build is a preset of CMakePresets.json. Then the web page
# (web/test.sh installs emscripten and Chromium where missing), and last the
# Windows programs, cross-built with mingw-w64 and tested under Wine: the
# command line against the Linux build, the desktop program used as a person
# uses it, and the installer installed, started and uninstalled
# (tools/windows/test.sh).
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")" && pwd)

# Each part's time as it ends, and all of them at the end (or where a part failed).
fc_minutes() { if [ "$1" -ge 60 ]; then echo "$(($1 / 60)) min $(($1 % 60)) s"; else echo "$1 s"; fi; }
fc_part_name=''
fc_part_start=$SECONDS
fc_times=()
fc_part() {
  fc_part_end
  fc_part_name=$1
  fc_part_start=$SECONDS
}
fc_part_end() {
  [ -n "$fc_part_name" ] || return 0
  fc_times+=("$(printf '%-13s %s' "$fc_part_name" "$(fc_minutes $((SECONDS - fc_part_start)))")")
  echo "== $fc_part_name: $(fc_minutes $((SECONDS - fc_part_start))) =="
  fc_part_name=''
}
fc_report() {
  local rc=$?
  if [ -n "$fc_part_name" ]; then
    echo "== $fc_part_name: FAILED after $(fc_minutes $((SECONDS - fc_part_start))) =="
    fc_part_name=''
  else
    fc_part_end
  fi
  [ ${#fc_times[@]} -gt 0 ] && printf '  %s\n' "${fc_times[@]}"
  echo "./test.sh: $(fc_minutes "$SECONDS") in all$([ $rc -eq 0 ] || echo ", stopped by a failure")"
}
trap fc_report EXIT

fc_part packages
source "$FC_ROOT/tools/setup.sh"
fc_install_packages
cd "$FC_ROOT"

# The layout check first: it takes a second and fails before any build does.
fc_part format
"$FC_ROOT/tools/check-format.sh"

jobs=$(nproc)
# fc_preset NAME: configure, build and test one preset.
fc_preset() {
  fc_part "$1"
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
fc_part web
echo "== web =="
"$FC_ROOT/web/test.sh"

# The Windows programs: the command line against the same, the desktop
# program, the installer.
fc_part windows
"$FC_ROOT/tools/windows/test.sh" "$FC_ROOT/build/cli/font-converter-cli"
fc_part_end
