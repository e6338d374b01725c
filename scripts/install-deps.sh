#!/usr/bin/env bash
# Installs everything the builds and tests need on a Debian 12 machine, as
# root: the Linux toolchains and libraries, the mingw-w64 cross compiler with
# its zlib, and 32-bit Wine to run the Windows build's tests.
# Safe to run again: when everything is there it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake ninja-build make pkg-config g++ clang libclang-rt-14-dev python3 dpkg-dev
  libgtest-dev googletest libbenchmark-dev nlohmann-json3-dev
  zlib1g-dev liblzma-dev libtag1-dev libogg-dev libvorbis-dev libraw-dev libzip-dev libpugixml-dev
  libcurl4-openssl-dev
  python3-venv python3-pytest python3-setuptools python3-wheel python3-dask python3-distributed python3-jsonschema python3-matplotlib
  python3-fsspec python3-aiohttp
  g++-mingw-w64-i686 libz-mingw-w64-dev llvm lld
  wine wine32:i386
)

if [ "$(id -u)" != 0 ]; then
  echo "install-deps: run as root (apt-get)" >&2
  exit 1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [ "${status:0:2}" = "ii" ] || missing+=("$p")
done
arch_added=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  arch_added=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $arch_added = 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! apt-get update -q >"$log" 2>&1 \
   || ! apt-get install -y -q -o Dpkg::Use-Pty=0 "${missing[@]}" >>"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "install-deps: apt-get failed" >&2
  exit 1
fi
echo "install-deps: done"
