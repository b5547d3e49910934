#!/usr/bin/env bash
# Installs what is missing, builds, and starts Font Converter.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$FC_ROOT/tools/setup.sh"
fc_install_packages
fc_build "$FC_ROOT/build" -DFC_BUILD_TESTS=OFF -DFC_BUILD_BENCH=OFF
exec "$FC_ROOT/build/ui/font-converter" "$@"
