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

. "$here/scripts/debian-source.sh"
debian_source_ready build-xz-mingw

version="$(debian_source_version xz-utils)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$prefix/lib/liblzma.a" ]; then
  echo "build-xz-mingw: liblzma $version already in $prefix"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
debian_source_fetch xz-utils "$version"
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
