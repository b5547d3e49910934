#!/usr/bin/env bash
# The Windows part of ./test.sh: the source download's fallback
# (tools/windows/test-setup.sh), the command line and its test programs
# cross-built for Windows (tools/windows/build.sh tests), the test programs
# run under Wine, then the command line under Wine held against the Linux
# build's (tools/windows/test-cli.sh).
#   tools/windows/test.sh [LINUX_CLI]    (default build/cli/font-converter-cli)
# The desktop program is not built here: its static Qt takes about 50 minutes
# once (tools/windows/build-gui.sh).
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"
linux_cli=${1:-$FC_ROOT/build/cli/font-converter-cli}

echo "== windows =="
# The source download's fallback past a mirror's 404, whatever the mirror
# has today (the build below takes it only when the mirror lacks a version).
"$FC_ROOT/tools/windows/test-setup.sh"
"$FC_ROOT/tools/windows/build.sh" tests
# The prefix first, made once under a lock rather than by the first test
# program ctest starts (the discovery timeout in tests/CMakeLists.txt allows
# for a slow start under Wine, not for the prefix's 25 s and more).
fc_win_prefix
ctest --test-dir "$FC_WIN_DIR/cli" -j "$(nproc)" --output-on-failure
"$FC_ROOT/tools/windows/test-cli.sh" "$FC_WIN_DIR/font-converter-cli.exe" "$linux_cli"
