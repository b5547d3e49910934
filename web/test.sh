#!/usr/bin/env bash
# Builds the web page (web/build.sh) and runs its tests against the native
# command line in build/ (built here when ./test.sh has not built it yet):
#   web/tests/same-bytes.test.mjs   converter.js in Node, byte for byte
#   web/tests/browser.test.mjs      the page in headless Chromium
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS

"$FC_ROOT/web/build.sh"

source "$FC_ROOT/web/setup.sh"
fc_web_node_modules

export FC_CLI=${FC_CLI:-$FC_ROOT/build/cli/font-converter-cli}
if [ ! -x "$FC_CLI" ]; then
  source "$FC_ROOT/tools/setup.sh"
  fc_install_packages
  fc_build_target "$FC_ROOT/build" font-converter-cli
fi

echo "== converter.js in Node against the command line =="
node "$FC_ROOT/web/tests/same-bytes.test.mjs"
echo "== the page in headless Chromium =="
node "$FC_ROOT/web/tests/browser.test.mjs"
echo "web/test.sh: $((SECONDS - start)) s"
