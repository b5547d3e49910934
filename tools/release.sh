#!/usr/bin/env bash
# Every artifact of a release, from one commit, into one folder:
#   font-converter_VERSION_amd64.deb            the Debian package (checked with lintian)
#   FontConverter-VERSION-windows-x64.zip       the Windows programs, unpacked anywhere
#   FontConverter-VERSION-windows-x64-setup.exe the Windows installer
#   FontConverter-VERSION-web.tar.gz            the web page, to serve as static files
#   SHA256SUMS                                  the checksums of the four (sha256sum -c SHA256SUMS)
# The version is the commit's own, set once in project() in CMakeLists.txt.
#
#   tools/release.sh [COMMIT [FOLDER]]   (default HEAD, release/VERSION in this clone)
#
# The commit is cloned into a folder of its own and built there from nothing
# but its files, so uncommitted changes never reach a release. The slow,
# shared parts are kept outside the clone and reused (the static libraries
# and Qt of the Windows build, ~/.cache/font-converter): on a warm machine a
# release takes a few minutes. Installs what is missing first (as root or
# with sudo). The Debian package's maintainer is FC_PACKAGE_MAINTAINER (the
# environment, else DEBFULLNAME and DEBEMAIL, else the project's address).
#   JOBS=N tools/release.sh     compile jobs (default: the number of processors)
set -euo pipefail
FC_ROOT=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$FC_ROOT" rev-parse --verify "${1:-HEAD}^{commit}")
version=$(git -C "$FC_ROOT" show "$commit:CMakeLists.txt" |
  sed -n 's/^project(FontConverter VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || { echo "release.sh: no version in project() of $commit" >&2; exit 1; }
out=${2:-$FC_ROOT/release/$version}
jobs=${JOBS:-$(nproc)}
start=$SECONDS
if [ "${1:-HEAD}" = HEAD ] && [ -n "$(git -C "$FC_ROOT" status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the work tree has uncommitted changes; the release is made from $commit without them" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src
git clone --quiet --no-checkout "$FC_ROOT" "$src"
git -C "$src" checkout --quiet --detach "$commit"
echo "Releasing Font Converter $version from $(git -C "$src" log -1 --format='%h (%cd)' --date=short) into $out"

source "$src/tools/setup.sh"
fc_install_packages
step() { echo "== $1 ($(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s) =="; }

step "Debian package"
linux=$src/build-release
maintainer=()
[ -n "${FC_PACKAGE_MAINTAINER:-}" ] && maintainer=(-DFC_PACKAGE_MAINTAINER="$FC_PACKAGE_MAINTAINER")
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) cmake -S "$src" -B "$linux" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DFC_BUILD_TESTS=OFF -DFC_BUILD_BENCH=OFF \
  "${maintainer[@]}" >/dev/null
cmake --build "$linux" -j "$jobs" >/dev/null
(cd "$linux" && cpack -G DEB -B "$linux/package" >/dev/null)
deb=$(ls "$linux"/package/*.deb)
lintian --fail-on error,warning "$deb" || { echo "release.sh: lintian rejects $(basename "$deb")" >&2; exit 1; }

step "Windows zip and installer"
export FC_WIN_JOBS=${FC_WIN_JOBS:-$jobs}
"$src/tools/windows/package.sh" >/dev/null
"$src/tools/windows/installer.sh" >/dev/null
zip=$src/build-windows/FontConverter-$version-windows-x64.zip
setup=$src/build-windows/FontConverter-$version-windows-x64-setup.exe

step "web site"
FC_WEB_JOBS=$jobs "$src/web/build.sh" >/dev/null
web=$work/FontConverter-$version-web.tar.gz
# The same commit gives the same archive: names sorted, the commit's time,
# no owner.
tar -C "$src/build-web" --sort=name --mtime="@$(git -C "$src" log -1 --format=%ct)" --owner=0 --group=0 \
  --numeric-owner --transform="s|^site|FontConverter-$version-web|" -cf - site | gzip -9 -n >"$web"

step "checksums"
rm -rf "$out"
mkdir -p "$out"
cp "$deb" "$zip" "$setup" "$web" "$out/"
(cd "$out" && sha256sum -- *.deb *.zip *.exe *.tar.gz >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)

echo "Font Converter $version ($commit), in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s:"
(cd "$out" && for f in *; do printf '  %-46s %10d bytes\n' "$f" "$(stat -c %s "$f")"; done)
