#!/usr/bin/env bash
# The Windows part of ./test.sh: the source download's fallback
# (tools/windows/test-setup.sh), the command line and its test programs
# cross-built for Windows (tools/windows/build.sh tests), the test programs
# run under Wine, then the command line under Wine held against the Linux
# build's (tools/windows/test-cli.sh).
#   tools/windows/test.sh [LINUX_CLI]    (default build/cli/font-converter-cli)
# Then the desktop program (tools/windows/build-gui.sh; its static Qt is
# built once into the cache outside the clone, about 20 CPU-minutes) used
# under Wine as a person uses it (tools/windows/test-gui.sh), and the
# installer made (tools/windows/installer.sh) and tried: install, start,
# uninstall (tools/windows/test-installer.sh).
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"
linux_cli=${1:-$FC_ROOT/build/cli/font-converter-cli}
fc_win_install_packages gui

# Each step's time as it ends (docs/testing.md gives them cold and warm).
fc_win_timed() {
  local begin=$SECONDS
  "$@"
  local label
  label=$(basename "$1")
  [ "$label" = build.sh ] && label+=" $2"
  echo "== windows: $label: $((SECONDS - begin)) s =="
}

echo "== windows =="
# The source download's fallback past a mirror's 404, whatever the mirror
# has today (the build below takes it only when the mirror lacks a version).
fc_win_timed "$FC_ROOT/tools/windows/test-setup.sh"
fc_win_timed "$FC_ROOT/tools/windows/build.sh" tests
# The prefix first, made once under a lock rather than by the first test
# program ctest starts (the discovery timeout in tests/CMakeLists.txt allows
# for a slow start under Wine, not for the prefix's 25 s and more).
fc_win_prefix
fc_win_timed ctest --test-dir "$FC_WIN_DIR/cli" -j "$(nproc)" --output-on-failure
fc_win_timed "$FC_ROOT/tools/windows/test-cli.sh" "$FC_WIN_DIR/font-converter-cli.exe" "$linux_cli"

# The desktop program, used under Wine; the installer, made and tried.
fc_win_timed "$FC_ROOT/tools/windows/build-gui.sh"
fc_win_timed "$FC_ROOT/tools/windows/test-gui.sh"
fc_win_timed "$FC_ROOT/tools/windows/installer.sh"
fc_win_timed "$FC_ROOT/tools/windows/test-installer.sh"
