# Sourced by web/build.sh and web/test.sh: installs what the web page's build
# and tests need and builds FreeType for WebAssembly once.
#
#   fc_web_install_packages   Debian packages (emscripten, chromium, fonts, ...)
#   fc_web_node_modules       npm ci in web/ (puppeteer-core; no browser download)
#   fc_web_freetype           FreeType from Debian's source package, built with
#                             emcmake into build-web/cache/ (once per version)
#   fc_web_libpng             libpng and zlib from Debian's source packages,
#                             built with emcc into build-web/cache/ (once per version)
#
# FC_ROOT must name the source tree. Everything else is derived from it.

: "${FC_ROOT:?FC_ROOT must be set before sourcing web/setup.sh}"
FC_WEB_BUILD=${FC_WEB_BUILD:-$FC_ROOT/build-web}
FC_WEB_CACHE=$FC_WEB_BUILD/cache

# emcc's optimiser runs under Node and loads Debian's acorn from here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

fc_web_packages=(
  emscripten
  # apt-get source unpacks with dpkg-source
  dpkg-dev
  # the code page generator is built for the build machine
  g++ cmake ninja-build
  # the browser tests; puppeteer-core drives this browser, none is downloaded
  chromium
  # fonts the byte comparisons convert: TrueType, OpenType/CFF and PCF
  fonts-dejavu-core fonts-liberation2 fonts-freefont-otf xfonts-base
  # families without a Regular or a Bold face (Light and Demi, Book and
  # Demi), for the installed-font face choice against fontconfig's
  fonts-urw-base35
  # the symbol-font case builds its font at test time
  python3 python3-fonttools
)

fc_web_sudo() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# A deb-src entry for each Debian (or Ubuntu) deb822 source the machine has,
# so that apt-get source finds FreeType at the version the native build uses.
fc_web_add_deb_src() {
  local list=/etc/apt/sources.list.d/fc-web-src.sources
  [ -f "$list" ] && return 0
  local tmp
  tmp=$(mktemp)
  local f
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/ubuntu.sources; do
    [ -f "$f" ] || continue
    # Each stanza as it stands, with deb-src instead of deb.
    sed -n -e 's/^Types:.*$/Types: deb-src/' -e 'p' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line format: copy the deb lines as deb-src lines.
    local lines
    lines=$(sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list)
    if [ -n "$lines" ]; then
      printf '%s\n' "$lines" | fc_web_sudo tee /etc/apt/sources.list.d/fc-web-src.list >/dev/null
    fi
  fi
  if [ -s "$tmp" ]; then
    fc_web_sudo install -m 0644 "$tmp" "$list"
  else
    # Only the one-line entries (or none): mark the job as done all the same.
    fc_web_sudo install -m 0644 /dev/null "$list"
  fi
  rm -f "$tmp"
  return 0
}

fc_web_has_deb_src() {
  grep -rqs -e '^deb-src ' -e '^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/
}

fc_web_install_packages() {
  local missing=()
  local p
  for p in "${fc_web_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Node and npm may come from elsewhere (NodeSource); Debian's only when absent.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  local update=0
  if ! fc_web_has_deb_src; then
    fc_web_add_deb_src
    update=1
  fi
  [ ${#missing[@]} -eq 0 ] && [ $update -eq 0 ] && return 0
  fc_web_sudo apt-get update -qq
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive fc_web_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

fc_web_node_modules() {
  local web=$FC_ROOT/web
  # npm ci starts from scratch; skip it while the lock file is unchanged.
  local stamp=$web/node_modules/.fc-lock-stamp
  if [ -f "$stamp" ] && cmp -s "$stamp" "$web/package-lock.json"; then return 0; fi
  # puppeteer-core never downloads a browser; the variable keeps any other
  # package of the tree from trying.
  (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$web/package-lock.json" "$stamp"
}

# The FreeType version of the native library, so that both builds draw with
# the same code; Debian's current source when no native library is installed.
fc_web_freetype_version() {
  dpkg-query -W -f='${Version}\n' "libfreetype6:$(dpkg --print-architecture)" 2>/dev/null | grep . ||
    apt-cache showsrc freetype | sed -n 's/^Version: //p' | head -n1
}

# Sets FC_FREETYPE_PREFIX to an install of FreeType built with emcmake.
fc_web_freetype() {
  local version
  version=$(fc_web_freetype_version)
  [ -n "$version" ] || { echo "cannot tell which FreeType version to build" >&2; return 1; }
  local key=freetype-${version//[:~+]/_}
  FC_FREETYPE_PREFIX=$FC_WEB_CACHE/$key/install
  [ -f "$FC_FREETYPE_PREFIX/lib/libfreetype.a" ] && return 0

  local work=$FC_WEB_CACHE/$key
  rm -rf "$work"
  mkdir -p "$work/src"
  echo "Fetching FreeType $version (Debian source package)"
  (cd "$work/src" && apt-get source -qq "freetype=$version" >/dev/null)
  local src
  src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'freetype-*' | head -n1)
  [ -n "$src" ] || { echo "apt-get source freetype unpacked nothing" >&2; return 1; }

  echo "Building FreeType for WebAssembly"
  # Only what the converter reads: no bzip2 (.pcf.bz2), no PNG (colour
  # bitmaps stay readable as BGRA), no HarfBuzz, no Brotli (WOFF2). zlib is
  # FreeType's bundled copy, enough for .pcf.gz.
  emcmake cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O2 \
    -DCMAKE_INSTALL_PREFIX="$FC_FREETYPE_PREFIX" \
    -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE \
    -DFT_DISABLE_ZLIB=FALSE >/dev/null
  cmake --build "$work/build" -j 2 >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work/src" "$work/build"
}

# Sets FC_LIBPNG_PREFIX to an install of libpng (and the zlib it inflates
# with) built with emcc: the page reads glyph pictures in PNG as the native
# programs do, with the libpng version of the native library. Only the
# reading half of each is compiled (the page writes its PNG previews in
# JavaScript).
fc_web_libpng() {
  local png_version zlib_version
  png_version=$(dpkg-query -W -f='${Version}\n' "libpng16-16:$(dpkg --print-architecture)" 2>/dev/null | grep . ||
    apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | head -n1)
  zlib_version=$(dpkg-query -W -f='${Version}\n' "zlib1g:$(dpkg --print-architecture)" 2>/dev/null | grep . ||
    apt-cache showsrc zlib | sed -n 's/^Version: //p' | head -n1)
  [ -n "$png_version" ] && [ -n "$zlib_version" ] || { echo "cannot tell which libpng and zlib to build" >&2; return 1; }
  local key=libpng-${png_version//[:~+]/_}-zlib-${zlib_version//[:~+]/_}
  FC_LIBPNG_PREFIX=$FC_WEB_CACHE/$key/install
  [ -f "$FC_LIBPNG_PREFIX/lib/libpng.a" ] && [ -f "$FC_LIBPNG_PREFIX/lib/libz.a" ] && return 0

  local work=$FC_WEB_CACHE/$key
  rm -rf "$work"
  mkdir -p "$work/src" "$work/obj" "$FC_LIBPNG_PREFIX/lib" "$FC_LIBPNG_PREFIX/include"
  echo "Fetching libpng $png_version and zlib $zlib_version (Debian source packages)"
  # The native library's versions; the newest sources when a mirror no longer has them.
  (cd "$work/src" && { apt-get source -qq "libpng1.6=$png_version" >/dev/null || apt-get source -qq libpng1.6 >/dev/null; } &&
    { apt-get source -qq "zlib=$zlib_version" >/dev/null || apt-get source -qq zlib >/dev/null; })
  local png zlib
  png=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng*' | head -n1)
  zlib=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'zlib-*' | head -n1)
  [ -n "$png" ] && [ -n "$zlib" ] || { echo "apt-get source unpacked no libpng or zlib" >&2; return 1; }

  echo "Building libpng and zlib for WebAssembly"
  # zlib's configuration header as released, its names prefixed (z_inflate):
  # FreeType's own copy of zlib, linked beside it, has the plain ones.
  # libpng's header as its build scripts ship it, with no processor-specific code.
  { echo '#define Z_PREFIX 1'; cat "$zlib/zconf.h.in"; } >"$zlib/zconf.h"
  cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
  local f
  for f in adler32 crc32 inflate inffast inftrees zutil; do
    # (z_errmsg is not among the prefixed names.)
    emcc -O2 -Dz_errmsg=z_png_errmsg -c "$zlib/$f.c" -o "$work/obj/z-$f.o"
  done
  for f in png pngerror pngget pngmem pngread pngrio pngrtran pngrutil pngset pngtrans; do
    emcc -O2 -DPNG_ARM_NEON_OPT=0 -DPNG_POWERPC_VSX_OPT=0 -DPNG_INTEL_SSE_OPT=0 -DPNG_MIPS_MSA_OPT=0 \
      -I"$png" -I"$zlib" -c "$png/$f.c" -o "$work/obj/png-$f.o"
  done
  emar rcs "$FC_LIBPNG_PREFIX/lib/libz.a" "$work"/obj/z-*.o
  emar rcs "$FC_LIBPNG_PREFIX/lib/libpng.a" "$work"/obj/png-*.o
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$FC_LIBPNG_PREFIX/include/"
  rm -rf "$work/src" "$work/obj"
}
