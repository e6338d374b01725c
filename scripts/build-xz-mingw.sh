#!/usr/bin/env bash
# Builds a static liblzma for 32-bit Windows (mingw-w64) from Debian's
# xz-utils source package, into a prefix that the Windows build finds
# through ZAN_LZMA_PREFIX. The library decodes LZMA-compressed SWF bodies.
#
#   scripts/build-xz-mingw.sh [prefix]     (default: build/deps/mingw-xz)
#
# Idempotent: a prefix that already holds the library for the same source
# version is left as it is. Needs: apt-get (deb-src entries are added from
# the existing deb entries when missing), dpkg-dev, make and
# gcc-mingw-w64-i686.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${1:-$here/build/deps/mingw-xz}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
stamp="$prefix/.zan-xz-stamp"

host=i686-w64-mingw32
cc=$host-gcc-posix
command -v "$cc" >/dev/null || cc=$host-gcc
if ! command -v "$cc" >/dev/null; then
  echo "build-xz-mingw: $host-gcc not found (apt-get install gcc-mingw-w64-i686)" >&2
  exit 1
fi

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Source lines: apt-get source needs deb-src entries. Derive them from the
# deb entries the machine already has, so no mirror is named here.
have_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
if ! have_deb_src; then
  echo "build-xz-mingw: adding deb-src entries" >&2
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:[[:space:]]*deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      sudo_if_needed tee /etc/apt/sources.list.d/zan-deb-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
      sudo_if_needed tee /etc/apt/sources.list.d/zan-deb-src.list >/dev/null
  fi
  sudo_if_needed apt-get update -qq
fi
command -v dpkg-source >/dev/null || sudo_if_needed apt-get install -y -qq dpkg-dev >/dev/null

version="$(apt-cache showsrc xz-utils 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
if [ -z "$version" ]; then
  apt-get update -qq 2>/dev/null || sudo_if_needed apt-get update -qq
  version="$(apt-cache showsrc xz-utils | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
fi
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$prefix/lib/liblzma.a" ]; then
  echo "build-xz-mingw: liblzma $version already in $prefix"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source -qq "xz-utils=$version" >/dev/null 2>&1 || apt-get source -qq xz-utils >/dev/null
src="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'xz-utils-*' | head -n 1)"
[ -n "$src" ] || { echo "build-xz-mingw: no source tree" >&2; exit 1; }

# Only the library: no programs, scripts, translations or documentation.
# Decoders are all that is needed, but the encoders are small and keep
# the library as Debian builds it.
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 8 ] && jobs=8
mkdir "$work/build"
cd "$work/build"
"$src/configure" --host=$host CC="$cc" --prefix="$prefix" \
  --enable-static --disable-shared \
  --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links \
  --disable-scripts --disable-doc --disable-nls --enable-threads=no >"$work/configure.log" 2>&1 ||
  { tail -n 30 "$work/configure.log" >&2; echo "build-xz-mingw: configure failed" >&2; exit 1; }
make -j "$jobs" -C src/liblzma >/dev/null
make -C src/liblzma install >/dev/null

[ -f "$prefix/lib/liblzma.a" ] || { echo "build-xz-mingw: liblzma.a missing after install" >&2; exit 1; }
echo "$version" >"$stamp"
echo "build-xz-mingw: liblzma $version installed in $prefix"
