#!/usr/bin/env bash
# Builds a static TagLib for 32-bit Windows (mingw-w64, posix threads) from
# Debian's source package, into a prefix that the ID3v2 tag component's
# Windows build finds through ZAN_TAGLIB_PREFIX.
#
#   scripts/build-taglib-mingw.sh [prefix]     (default: build/deps/mingw-taglib)
#
# Idempotent: a prefix that already holds the library for the same source
# version is left as it is. Needs: apt-get (deb-src entries are added from
# the existing deb entries when missing), dpkg-dev, cmake, ninja or make,
# and g++-mingw-w64-i686-posix.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${1:-$here/build/deps/mingw-taglib}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
stamp="$prefix/.zan-taglib-stamp"

cc=i686-w64-mingw32-gcc-posix
cxx=i686-w64-mingw32-g++-posix
if ! command -v "$cxx" >/dev/null; then
  echo "build-taglib-mingw: $cxx not found (apt-get install g++-mingw-w64-i686-posix)" >&2
  exit 1
fi

. "$here/scripts/debian-source.sh"
debian_source_ready build-taglib-mingw

version="$(debian_source_version taglib)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$prefix/lib/libtag.a" ]; then
  echo "build-taglib-mingw: TagLib $version already in $prefix"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
debian_source_fetch taglib "$version"
src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'taglib-*' | head -n 1)"
[ -n "$src" ] || { echo "build-taglib-mingw: no source tree" >&2; exit 1; }

# Debian's first patch points TagLib at the system's utf8-cpp headers; the
# cross build uses the copy that TagLib bundles, so that patch is reversed.
for p in "$src"/debian/patches/0001-*.patch; do
  [ -f "$p" ] || continue
  if patch -d "$src" -p1 -R --dry-run -s -f <"$p" >/dev/null 2>&1; then
    patch -d "$src" -p1 -R -s -f <"$p"
  fi
done

cat >"$work/toolchain.cmake" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 8 ] && jobs=8

cmake -S "$src" -B "$work/build" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_BINDINGS=OFF \
  -DBUILD_EXAMPLES=OFF \
  -DBUILD_TESTING=OFF \
  -DWITH_ZLIB=OFF \
  -DVISIBILITY_HIDDEN=ON >/dev/null
cmake --build "$work/build" -j "$jobs" >/dev/null
cmake --install "$work/build" >/dev/null

[ -f "$prefix/lib/libtag.a" ] || { echo "build-taglib-mingw: libtag.a missing after install" >&2; exit 1; }
echo "$version" >"$stamp"
echo "build-taglib-mingw: TagLib $version installed in $prefix"
