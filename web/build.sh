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

host=$FC_WEB_BUILD/host
generated=$FC_WEB_BUILD/generated
mkdir -p "$host" "$generated"

# The code page tables come from this machine's iconv: emscripten's C
# library has no CP874.
generator=$host/make-codepage-tables
if [ ! -x "$generator" ] || [ "$FC_ROOT/core/codepages/MakeCodePageTables.cpp" -nt "$generator" ]; then
  c++ -std=c++20 -O1 -o "$generator" "$FC_ROOT/core/codepages/MakeCodePageTables.cpp"
fi
if [ ! -s "$generated/CodePageTables.inc" ] || [ "$generator" -nt "$generated/CodePageTables.inc" ]; then
  "$generator" "$generated/CodePageTables.inc"
fi

# core/FreeTypeFont.cpp needs two changes before it builds here (no fontconfig;
# a shift that overflows a 32-bit long): web/compat/ holds them as a patch,
# applied to a copy. The copy is replaced only when it changes, so ninja
# rebuilds it only then.
compat=$FC_WEB_BUILD/compat
mkdir -p "$compat/core"
cp "$FC_ROOT/core/FreeTypeFont.cpp" "$compat/core/FreeTypeFont.cpp.new"
if ! patch --quiet --forward -p1 -o "$compat/core/FreeTypeFont.cpp.patched" \
    "$compat/core/FreeTypeFont.cpp.new" <"$FC_ROOT/web/compat/FreeTypeFont-wasm.patch"; then
  echo "web/compat/FreeTypeFont-wasm.patch no longer applies to core/FreeTypeFont.cpp:" >&2
  echo "build the font code without fontconfig through its own switch and drop the patch." >&2
  exit 1
fi
rm -f "$compat/core/FreeTypeFont.cpp.new" "$compat"/core/*.rej "$compat"/core/*.orig
if ! cmp -s "$compat/core/FreeTypeFont.cpp.patched" "$compat/core/FreeTypeFont.cpp"; then
  mv "$compat/core/FreeTypeFont.cpp.patched" "$compat/core/FreeTypeFont.cpp"
else
  rm "$compat/core/FreeTypeFont.cpp.patched"
fi

version=$(sed -n 's/^project(FontConverter VERSION \([0-9.]*\).*/\1/p' "$FC_ROOT/CMakeLists.txt")

wasm=$FC_WEB_BUILD/wasm
emcmake cmake -S "$FC_ROOT/web" -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-O2 \
  -DFC_ROOT="$FC_ROOT" -DFC_GENERATED_DIR="$generated" \
  -DFC_FREETYPE_FONT_CPP="$compat/core/FreeTypeFont.cpp" \
  -DFC_FREETYPE_PREFIX="$FC_FREETYPE_PREFIX" -DFC_VERSION="$version" >/dev/null
cmake --build "$wasm" -j "$jobs"

# The site: the page, converter.js and the wasm module beside it.
site=$FC_WEB_BUILD/site
rm -rf "$site"
mkdir -p "$site"
cp "$FC_ROOT"/web/site/* "$site/"
cp "$wasm/converter-wasm.js" "$wasm/converter-wasm.wasm" "$site/"

echo "Built $site in $((SECONDS - start)) s:"
for f in converter-wasm.wasm converter-wasm.js converter.js app.js index.html style.css; do
  printf '  %-22s %8d bytes, %7d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9c "$site/$f" | wc -c)"
done
