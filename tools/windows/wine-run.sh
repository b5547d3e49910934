#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in the build's own
# prefix: the toolchain file's CMAKE_CROSSCOMPILING_EMULATOR, through which
# ctest runs the test programs and lists their tests.
#   tools/windows/wine-run.sh PROGRAM.exe [ARGS...]
set -uo pipefail
FC_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$FC_ROOT/tools/windows/setup.sh"
case " $* " in
  # A console program's text-mode standard output ends its lines in CR LF;
  # CMake reads the list of tests line by line and would keep the CR in
  # every name.
  *" --gtest_list_tests "*) fc_win_wine "$@" | tr -d '\r' ;;
  *) fc_win_wine "$@" ;;
esac
