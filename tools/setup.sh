# Sourced by run.sh and test.sh: installs the Debian packages the build and
# the tests need (only those missing, so a warm machine starts at once).
packages=(
  cmake ninja-build g++ pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev
  qt6-base-dev libgl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  # font files opened in turn in the desktop tests (a PCF strike, an OpenType font)
  xfonts-base fonts-freefont-otf
  # the install tests (desktop entry, AppStream, manual pages) and cpack -G DEB
  desktop-file-utils appstream man-db groff-base dpkg-dev file
  # Debian's checker, run on the package by the install tests
  lintian
  # the fuzz targets (clang with libFuzzer and the sanitizers)
  clang libclang-rt-14-dev
  # the layout check (tools/check-format.sh): the tree is formatted with 14
  clang-format-14
  # the symbol-font test builds its font at test time
  python3 python3-fonttools
  # real pixel fonts the pixel check and its tests hold to their own bitmaps
  # (tools/check-pixel-fonts.sh): X11 bitmap fonts, Terminus, Windows raster
  # fonts, unifont's outline and bitmap faces
  xfonts-75dpi xfonts-100dpi xfonts-terminus fonts-terminus-otb fonts-wine xfonts-unifont fonts-unifont
)

fc_install_packages() {
  local missing=()
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# fc_build_target TARGET: configure the default preset (build/) and build one target.
fc_build_target() {
  cmake --preset default -S "$FC_ROOT" >/dev/null
  cmake --build "$FC_ROOT/build" --target "$1"
}
