#!/usr/bin/env bash
# Builds the web page into build-web/site/: the code page tables made on this
# machine, the converter compiled with em++ against FreeType for WebAssembly,
# converter.js and the page. Installs what is missing first (web/setup.sh).
#
#   web/build.sh            build (incrementally)
#   FC_WEB_JOBS=1 web/build.sh   fewer parallel compile jobs (default 2)
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$FC_ROOT/web/setup.sh"
jobs=${FC_WEB_JOBS:-2}
start=$SECONDS

fc_web_install_packages
fc_web_freetype
fc_web_libpng

host=$FC_WEB_BUILD/host
mkdir -p "$host"

# The code page tables come from this machine's iconv (emscripten's C
# library has no CP874): core/CMakeLists.txt runs the generator built here
# (FC_HOST_CODEPAGE_TOOL), and again whenever it is rebuilt.
generator=$host/make-codepage-tables
if [ ! -x "$generator" ] || [ "$FC_ROOT/core/codepages/MakeCodePageTables.cpp" -nt "$generator" ]; then
  c++ -std=c++20 -O1 -o "$generator.new" "$FC_ROOT/core/codepages/MakeCodePageTables.cpp"
  mv "$generator.new" "$generator"
fi

version=$(sed -n 's/^project(FontConverter VERSION \([0-9.]*\).*/\1/p' "$FC_ROOT/CMakeLists.txt")

wasm=$FC_WEB_BUILD/wasm
emcmake cmake -S "$FC_ROOT/web" -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-O2 \
  -DFC_ROOT="$FC_ROOT" -DFC_HOST_CODEPAGE_TOOL="$generator" \
  -DFC_FREETYPE_PREFIX="$FC_FREETYPE_PREFIX" -DFC_LIBPNG_PREFIX="$FC_LIBPNG_PREFIX" -DFC_VERSION="$version" >/dev/null
cmake --build "$wasm" -j "$jobs"

# The site: the page, converter.js and the wasm module beside it.
site=$FC_WEB_BUILD/site
rm -rf "$site"
mkdir -p "$site"
cp "$FC_ROOT"/web/site/* "$site/"
cp "$wasm/converter-wasm.js" "$wasm/converter-wasm.wasm" "$site/"

# The service worker's version is a digest of every other file of the site:
# any change to the page or the converter makes a new one, and browsers that
# kept the old files fetch the new ones.
files=$(cd "$site" && ls | grep -vx 'sw.js' | LC_ALL=C sort)
site_version=$(cd "$site" && sha256sum $files | sha256sum | cut -c1-16)
list="'./'"
for f in $files; do list="$list, '$f'"; done
# Each file's SHA-256, so that the worker keeps none but this build's bytes
# (the page's folder, './', is index.html).
digests="'./': '$(sha256sum <"$site/index.html" | cut -c1-64)'"
for f in $files; do digests="$digests, '$f': '$(sha256sum <"$site/$f" | cut -c1-64)'"; done
sed -i -e "s|@FC_SITE_VERSION@|$site_version|" -e "s|@FC_SITE_FILES@|$list|" \
  -e "s|@FC_SITE_DIGESTS@|$digests|" "$site/sw.js"

echo "Built $site (version $site_version) in $((SECONDS - start)) s:"
for f in $files sw.js; do
  printf '  %-22s %8d bytes, %7d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9c "$site/$f" | wc -c)"
done
