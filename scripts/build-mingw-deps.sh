#!/usr/bin/env bash
# Builds the static libraries that the 32-bit Windows build (mingw-w64,
# posix threads) links into zanMediaInfo.dll, from Debian's source packages,
# into one prefix that the mingw build finds by itself.
#
#   scripts/build-mingw-deps.sh [prefix]     (default: build/deps/mingw)
#
# One function per source package (build_libogg, build_libvorbis, ...);
# a new dependency is one more function and one more line at the end.
# Idempotent: a package whose stamp in the prefix names the same source
# version, and whose library is there, is not built again.
# Needs: apt-get (deb-src entries are added from the existing deb entries
# when missing), dpkg-dev, make, and gcc-mingw-w64-i686-posix.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${1:-$here/build/deps/mingw}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"

triple=i686-w64-mingw32
cc=$triple-gcc-posix
command -v "$cc" >/dev/null || cc=$triple-gcc
if ! command -v "$cc" >/dev/null; then
  echo "build-mingw-deps: $triple-gcc not found (apt-get install gcc-mingw-w64-i686)" >&2
  exit 1
fi
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 4 ] && jobs=4

say() { echo "build-mingw-deps: $*"; }
sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get source needs deb-src entries. They are derived from the deb
# entries the machine already has, so no mirror is named here.
have_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
ensure_sources() {
  if ! have_deb_src; then
    say "adding deb-src entries"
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
}

# Newest source version of a package that apt knows.
source_version() {
  local v
  v="$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
  if [ -z "$v" ]; then
    apt-get update -qq 2>/dev/null || sudo_if_needed apt-get update -qq
    v="$(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1)"
  fi
  echo "$v"
}

# up_to_date package version library: true when the stamp and library match.
up_to_date() {
  local stamp="$prefix/.zan-$1-stamp"
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$2" ] && [ -f "$prefix/lib/$3" ]
}

# fetch package version: unpacks the source (Debian's patches applied) into
# a fresh folder and prints the source tree's path.
fetch() {
  local dir
  dir="$(mktemp -d "$work/$1.XXXX")"
  (cd "$dir" && { apt-get source -qq "$1=$2" >/dev/null 2>&1 || apt-get source -qq "$1" >/dev/null; })
  find "$dir" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1
}

# configure_static source: the package's own autoconf build, static only,
# for the mingw target, installed into the prefix.
configure_static() {
  local src=$1
  shift
  (cd "$src" &&
    ./configure -q --host=$triple --prefix="$prefix" --disable-shared --enable-static \
      CC="$cc" CFLAGS="-O2" "$@" >/dev/null &&
    make -s -j "$jobs" >/dev/null 2>&1 &&
    make -s install >/dev/null)
}

stamp() { echo "$2" >"$prefix/.zan-$1-stamp"; }

# libogg: page framing and packet reassembly.
build_libogg() {
  local v
  v="$(source_version libogg)"
  if up_to_date libogg "$v" libogg.a; then say "libogg $v already in $prefix"; return; fi
  local src
  src="$(fetch libogg "$v")"
  [ -n "$src" ] || { say "no libogg source tree" >&2; exit 1; }
  configure_static "$src"
  [ -f "$prefix/lib/libogg.a" ] || { say "libogg.a missing after install" >&2; exit 1; }
  stamp libogg "$v"
  say "libogg $v installed in $prefix"
}

# libvorbis: Vorbis header decoding (only libvorbis.a is linked; the encoder
# and vorbisfile come with the package's build). Needs libogg in the prefix.
build_libvorbis() {
  local v
  v="$(source_version libvorbis)"
  if up_to_date libvorbis "$v" libvorbis.a; then say "libvorbis $v already in $prefix"; return; fi
  local src
  src="$(fetch libvorbis "$v")"
  [ -n "$src" ] || { say "no libvorbis source tree" >&2; exit 1; }
  configure_static "$src" --with-ogg="$prefix" --disable-docs --disable-examples --disable-oggtest \
    PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
  [ -f "$prefix/lib/libvorbis.a" ] || { say "libvorbis.a missing after install" >&2; exit 1; }
  stamp libvorbis "$v"
  say "libvorbis $v installed in $prefix"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
need_sources() {
  up_to_date libogg "$(source_version libogg)" libogg.a &&
    up_to_date libvorbis "$(source_version libvorbis)" libvorbis.a
}
need_sources || ensure_sources

build_libogg
build_libvorbis
