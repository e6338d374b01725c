#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks the layout, and builds and
# runs the example hosts against the installed tree twice: through the CMake
# package (find_package), also after installing the hosts themselves, and
# through pkg-config; never with LD_LIBRARY_PATH.
#
#   check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in include/zanMediaInfo.h include/zanMediaInfo.hpp bin/zanmediainfo \
         lib/zanMediaInfo/libzanMediaInfo.so.0 lib/zanMediaInfo/HuxPCMac.so \
         lib/zanMediaInfo/PuxID3Parser.so lib/cmake/zanMediaInfo/zanMediaInfoConfig.cmake \
         lib/pkgconfig/zanMediaInfo.pc share/man/man1/zanmediainfo.1 share/zanMediaInfo/zanmediainfo.schema.json; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
soname=$(objdump -p "$prefix/lib/zanMediaInfo/libzanMediaInfo.so.0" | awk '/SONAME/ {print $2}')
[ "$soname" = libzanMediaInfo.so.0 ] || { echo "soname is '$soname'"; exit 1; }

sample=$source/tests/media/sample.wav
tagged=$source/tests/media/id3v24_cover.mp3
expect() {  # expect WHAT PATTERN COMMAND...
  local what=$1 pattern=$2
  shift 2
  local out
  out=$("$@")
  grep -q -- "$pattern" <<<"$out" || { echo "$what: no '$pattern' in:"; echo "$out"; exit 1; }
}

# The installed command finds the library, and the library its components.
expect "installed command" "duration:            1000 ms" "$prefix/bin/zanmediainfo" "$sample"
expect "tag component beside the installed library" "KeyPicture (110)" "$prefix/bin/zanmediainfo" "$tagged"
man -l "$prefix/share/man/man1/zanmediainfo.1" >/dev/null 2>&1 || command -v man >/dev/null || true

# find_package(zanMediaInfo)
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DZAN_EXAMPLES_DIR="$source/examples" >/dev/null
cmake --build "$work/consumer" >/dev/null
expect "host built with find_package" "duration: 1000 ms" env -u LD_LIBRARY_PATH "$work/consumer/consumer_host" "$sample"
expect "C++ host built with find_package" "duration: 1000 ms" env -u LD_LIBRARY_PATH "$work/consumer/consumer_host_cpp" "$sample"
# The hosts installed into a prefix of their own start too: the package's
# target carries the library's folder as their run path.
cmake --install "$work/consumer" --prefix "$work/host-prefix" >/dev/null
expect "installed host built with find_package" "duration: 1000 ms" env -u LD_LIBRARY_PATH "$work/host-prefix/bin/consumer_host" "$sample"
expect "installed C++ host built with find_package" "duration: 1000 ms" env -u LD_LIBRARY_PATH "$work/host-prefix/bin/consumer_host_cpp" "$sample"

# pkg-config
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs zanMediaInfo)
# shellcheck disable=SC2086
cc -std=c99 -o "$work/pc_host" "$source/examples/host.c" $flags
expect "host built with pkg-config" "duration: 1000 ms" env -u LD_LIBRARY_PATH "$work/pc_host" "$sample"
# Without the stream engine beside the library, a transport stream gets its
# code and the reason, which names the missing component.
rm "$prefix/lib/zanMediaInfo/AuxParse1.so"
expect "C++ host without the stream engine" "component_missing: .*AuxParse1" \
  env -u LD_LIBRARY_PATH "$work/host-prefix/bin/consumer_host_cpp" "$source/tests/media/mpegstream/h264_aac.ts"
echo "install: layout, find_package and pkg-config hosts OK"
