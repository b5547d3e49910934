#!/usr/bin/env bash
# Installs what is missing, builds, and starts Font Converter.
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$FC_ROOT/tools/setup.sh"
fc_install_packages
fc_build_target font-converter
exec "$FC_ROOT/build/ui/font-converter" "$@"
