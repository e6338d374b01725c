#!/usr/bin/env bash
# Builds the static libraries that the 32-bit Windows build (mingw-w64,
# posix threads) links into zanMediaInfo.dll and its run-time components,
# from Debian's source packages (Debian's patches applied), into one prefix
# that the mingw build finds by itself (cmake/MingwDeps.cmake).
#
#   scripts/build-mingw-deps.sh [prefix] [package ...]
#
#   prefix    default build/deps/mingw
#   package   libogg libvorbis taglib xz-utils libraw libzip pugixml
#             (default: all of them)
#
# One function per source package (build_libogg, build_libvorbis, ...);
# a new dependency is one more function and one more name in "all".
# Only the libraries and their headers are built: no programs, examples,
# tests or documentation, and no optional codec or crypto back end.
# Idempotent: a package whose stamp in the prefix names the same source
# version, and whose library is there, is not built again. The prefix's
# VERSIONS.txt lists every package it holds with its Debian source version;
# the mingw build copies it into its output folder.
# Needs: apt-get (deb-src entries are added from the existing deb entries
# when missing), dpkg-dev, make, cmake, gcc/g++-mingw-w64-i686-posix and
# libz-mingw-w64-dev (zlib for libzip).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
all=(libogg libvorbis taglib xz-utils libraw libzip pugixml)
prefix="$here/build/deps/mingw"
wanted=()
for arg in "$@"; do
  case " ${all[*]} " in
  *" $arg "*) wanted+=("$arg") ;;
  *) prefix="$arg" ;;
  esac
done
[ "${#wanted[@]}" -gt 0 ] || wanted=("${all[@]}")
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"

triple=i686-w64-mingw32
cc=$triple-gcc-posix
cxx=$triple-g++-posix
command -v "$cc" >/dev/null || cc=$triple-gcc
command -v "$cxx" >/dev/null || cxx=$triple-g++
if ! command -v "$cc" >/dev/null || ! command -v "$cxx" >/dev/null; then
  echo "build-mingw-deps: $triple-gcc/g++ not found (apt-get install g++-mingw-w64-i686-posix)" >&2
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

# Source versions of a package that apt knows, newest first.
source_versions() {
  local v
  v="$(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru)"
  if [ -z "$v" ]; then
    apt-get update -qq 2>/dev/null || sudo_if_needed apt-get update -qq
    v="$(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -Vru)"
  fi
  echo "$v"
}
source_version() { source_versions "$1" | head -n 1; }

# up_to_date package library: true when the stamp names the newest source
# version and the library is there; or when the newest version could not be
# fetched before (a mirror without that source, see begin) and the stamp
# names an older version apt still knows.
up_to_date() {
  local stamp="$prefix/.zan-$1-stamp" missing="$prefix/.zan-$1-unfetchable" newest
  [ -f "$stamp" ] && [ -f "$prefix/lib/$2" ] || return 1
  newest="$(source_version "$1")"
  [ "$(cat "$stamp")" = "$newest" ] && return 0
  [ -f "$missing" ] && [ "$(cat "$missing")" = "$newest" ] || return 1
  local known
  known="$(source_versions "$1")"
  grep -qxF "$(cat "$stamp")" <<<"$known"
}

# fetch package version: unpacks that source version (Debian's patches
# applied) into a fresh folder and prints the source tree's path.
fetch() {
  local dir
  dir="$(mktemp -d "$work/$1.XXXX")"
  (cd "$dir" && apt-get source -qq "$1=$2" >"$dir.log" 2>&1) || { rm -rf "$dir"; return 1; }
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

# A CMake toolchain file for the packages that build with CMake: target
# headers and libraries from the mingw sysroot (zlib) and the prefix only.
toolchain_file() {
  local f="$work/toolchain.cmake"
  [ -f "$f" ] || cat >"$f" <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
  echo "$f"
}

# cmake_static source [options]: the package's own CMake build, static
# release libraries for the mingw target, installed into the prefix.
cmake_static() {
  local src=$1
  shift
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$src" -B "$src/zan-build" "${generator[@]}" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$(toolchain_file)" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF "$@" >"$src/zan-configure.log" 2>&1 ||
    { tail -n 30 "$src/zan-configure.log" >&2; say "cmake configure of $src failed" >&2; exit 1; }
  cmake --build "$src/zan-build" -j "$jobs" >"$src/zan-build.log" 2>&1 ||
    { tail -n 30 "$src/zan-build.log" >&2; say "build of $src failed" >&2; exit 1; }
  cmake --install "$src/zan-build" >/dev/null
}

# check_built package version library: the library is there; stamps it.
check_built() {
  [ -f "$prefix/lib/$3" ] || { say "$3 missing after install" >&2; exit 1; }
  stamp "$1" "$2"
  say "$1 $2 installed in $prefix ($((SECONDS - started)) s)"
}

# begin package library: prints "version source-tree" to build, or nothing
# when the prefix already holds the package. Takes the newest source
# version that the mirror serves (a security update's source may be missing
# from a mirror that has its binaries), and remembers when the newest one
# could not be fetched.
begin() {
  if up_to_date "$1" "$2"; then
    say "$1 $(cat "$prefix/.zan-$1-stamp") already in $prefix" >&2
    return
  fi
  local v src newest
  newest="$(source_version "$1")"
  [ -n "$newest" ] || { say "apt knows no source package $1" >&2; exit 1; }
  for v in $(source_versions "$1"); do
    if src="$(fetch "$1" "$v")" && [ -n "$src" ]; then
      if [ "$v" != "$newest" ]; then
        echo "$newest" >"$prefix/.zan-$1-unfetchable"
        say "$1 $newest: no source on the mirror, building $v" >&2
      else
        rm -f "$prefix/.zan-$1-unfetchable"
      fi
      echo "$v $src"
      return
    fi
  done
  say "no source of $1 could be fetched" >&2
  exit 1
}

# libogg: page framing and packet reassembly.
build_libogg() {
  local v src begin_out
  begin_out="$(begin libogg libogg.a)" || exit 1
  [ -n "$begin_out" ] || return 0
  read -r v src <<<"$begin_out"
  configure_static "$src"
  check_built libogg "$v" libogg.a
}

# libvorbis: Vorbis header decoding (only libvorbis.a is linked; the encoder
# and vorbisfile come with the package's build). Needs libogg in the prefix.
build_libvorbis() {
  local v src begin_out
  begin_out="$(begin libvorbis libvorbis.a)" || exit 1
  [ -n "$begin_out" ] || return 0
  read -r v src <<<"$begin_out"
  configure_static "$src" --with-ogg="$prefix" --disable-docs --disable-examples --disable-oggtest \
    PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
  check_built libvorbis "$v" libvorbis.a
}

# TagLib: the ID3v2 tag component's reader.
build_taglib() {
  local v src begin_out
  begin_out="$(begin taglib libtag.a)" || exit 1
  [ -n "$begin_out" ] || return 0
  read -r v src <<<"$begin_out"
  # Debian's first patch points TagLib at the system's utf8-cpp headers;
  # the cross build uses the copy that TagLib bundles, so that patch is
  # reversed.
  local p
  for p in "$src"/debian/patches/0001-*.patch; do
    [ -f "$p" ] || continue
    if patch -d "$src" -p1 -R --dry-run -s -f <"$p" >/dev/null 2>&1; then
      patch -d "$src" -p1 -R -s -f <"$p"
    fi
  done
  cmake_static "$src" -DBUILD_BINDINGS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DWITH_ZLIB=OFF \
    -DVISIBILITY_HIDDEN=ON
  check_built taglib "$v" libtag.a
}

# liblzma (xz-utils): decodes LZMA-compressed SWF bodies. Only the library,
# single-threaded (no winpthread import); no programs, scripts or NLS.
build_xz_utils() {
  local v src begin_out
  begin_out="$(begin xz-utils liblzma.a)" || exit 1
  [ -n "$begin_out" ] || return 0
  read -r v src <<<"$begin_out"
  (cd "$src" &&
    ./configure -q --host=$triple --prefix="$prefix" --disable-shared --enable-static CC="$cc" CFLAGS="-O2" \
      --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links \
      --disable-scripts --disable-doc --disable-nls --enable-threads=no >"$src/zan-configure.log" 2>&1 ||
      { tail -n 30 "$src/zan-configure.log" >&2; exit 1; }
    make -s -j "$jobs" -C src/liblzma >/dev/null 2>&1 &&
    make -s -C src/liblzma install >/dev/null)
  check_built xz-utils "$v" liblzma.a
}

# LibRaw: camera raw and DNG headers for the picture plug-in, built with
# the package's own mingw makefile (the source package has no generated
# configure script). Thread-safe variant: the makefile's LIBRAW_NOTHREADS
# would put decoder state in static variables, and the library is used from
# many threads. No OpenMP (its mingw runtime is a DLL), no JPEG, JPEG 2000
# or colour management back ends, no sample programs. Images that link it
# also import WS2_32.dll (byte-order functions), a system DLL.
build_libraw() {
  local v src begin_out
  begin_out="$(begin libraw libraw.a)" || exit 1
  [ -n "$begin_out" ] || return 0
  read -r v src <<<"$begin_out"
  mkdir -p "$work/bin"
  ln -sf "$(command -v $triple-ar)" "$work/bin/ar"
  ln -sf "$(command -v $triple-ranlib)" "$work/bin/ranlib"
  sed 's/-DLIBRAW_NOTHREADS//' "$src/Makefile.mingw" >"$src/Makefile.zan"
  (cd "$src" && mkdir -p lib object &&
    PATH="$work/bin:$PATH" make -f Makefile.zan -j "$jobs" library CC="$cc" CXX="$cxx" CFLAGS="-O2 -I. -w" \
      >"$src/zan-build.log" 2>&1) || { tail -n 30 "$src/zan-build.log" >&2; say "libraw build failed" >&2; exit 1; }
  mkdir -p "$prefix/include/libraw" "$prefix/lib"
  cp "$src"/libraw/*.h "$prefix/include/libraw/"
  cp "$src/lib/libraw.a" "$prefix/lib/libraw.a"
  check_built libraw "$v" libraw.a
}

# libzip: the ZIP container of the slide plug-in's documents. Deflate
# through mingw zlib (libz-mingw-w64-dev); no bzip2, xz or zstd methods,
# no encryption back end, no tools, tests or documentation.
build_libzip() {
  local v src begin_out
  begin_out="$(begin libzip libzip.a)" || exit 1
  [ -n "$begin_out" ] || return 0
  read -r v src <<<"$begin_out"
  cmake_static "$src" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  check_built libzip "$v" libzip.a
}

# pugixml: the slide plug-in's XML reader.
build_pugixml() {
  local v src begin_out
  begin_out="$(begin pugixml libpugixml.a)" || exit 1
  [ -n "$begin_out" ] || return 0
  read -r v src <<<"$begin_out"
  cmake_static "$src" -DPUGIXML_BUILD_TESTS=OFF
  check_built pugixml "$v" libpugixml.a
}

library_of() {
  case $1 in
  libogg) echo libogg.a ;;
  libvorbis) echo libvorbis.a ;;
  taglib) echo libtag.a ;;
  xz-utils) echo liblzma.a ;;
  libraw) echo libraw.a ;;
  libzip) echo libzip.a ;;
  pugixml) echo libpugixml.a ;;
  esac
}

# VERSIONS.txt: every package the prefix holds, from the stamps.
write_versions() {
  local f="$prefix/VERSIONS.txt" p
  {
    echo "# Static libraries linked into the Windows build, built from Debian's source packages"
    echo "# (source package, Debian source version)"
    for p in "${all[@]}"; do
      [ -f "$prefix/.zan-$p-stamp" ] && [ -f "$prefix/lib/$(library_of "$p")" ] &&
        echo "$p $(cat "$prefix/.zan-$p-stamp")"
    done
  } >"$f.new"
  if cmp -s "$f.new" "$f"; then rm -f "$f.new"; else mv "$f.new" "$f"; fi
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
need_sources() {
  local p
  for p in "${wanted[@]}"; do
    up_to_date "$p" "$(library_of "$p")" || return 1
  done
}
need_sources || ensure_sources

for p in "${wanted[@]}"; do
  started=$SECONDS
  "build_${p//-/_}"
done
write_versions

