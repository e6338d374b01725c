#!/usr/bin/env bash
# Configures a host project that builds the library inside its own build
# (tests/install/subproject, add_subdirectory), then checks that:
# - the subproject needs no GoogleTest and adds no -Werror;
# - the host, run from its build folder, from a folder the library was
#   copied into, and installed, describes a transport stream (the stream
#   engine), a picture (the picture component) and an MP3's cover (the tag
#   component).
#
#   check_subproject.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${ZAN_JOBS:-2}

# No build type: the quickest compile; GoogleTest hidden, so that a
# subproject that still wanted its tests fails here.
cmake -S "$source/tests/install/subproject" -B "$work/build" -G Ninja -DZAN_SOURCE_DIR="$source" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_INSTALL_PREFIX="$work/prefix" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
if grep -q -- '-Werror' "$work/build/build.ninja"; then
  echo "the subproject compiles with -Werror"
  exit 1
fi
if [ -e "$work/build/zanMediaInfo/tests" ]; then
  echo "the subproject configured its tests"
  exit 1
fi
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log"; exit 1; }

files=("$source/tests/media/mpegstream/h264_aac.ts" "$source/tests/media/picture/picture_64x48.jpg"
       "$source/tests/media/id3v24_cover.mp3")
check() {  # check WHAT PROGRAM
  local out
  out=$(env -u LD_LIBRARY_PATH "$2" "${files[@]}") || { echo "$1: failed:"; echo "$out"; exit 1; }
  for pattern in "h264_aac.ts: code 513, streams 2" "picture_64x48.jpg: code 256, streams 1, width 64" \
                 "id3v24_cover.mp3: code 9, .*, cover [1-9][0-9]* bytes"; do
    grep -q -- "$pattern" <<<"$out" || { echo "$1: no '$pattern' in:"; echo "$out"; exit 1; }
  done
}
check "host in its build folder" "$work/build/subproject_host"
check "host with the library copied beside it" "$work/build/copied/subproject_host_copied"
for f in libzanMediaInfo.so.0 HuxPCMac.so PuxID3Parser.so AuxParse1.so AddOn_Ingest/PicIngest.so; do
  [ -e "$work/build/copied/$f" ] || { echo "not copied beside the host: $f"; exit 1; }
done

cmake --install "$work/build" >/dev/null
check "installed host" "$work/prefix/bin/subproject_host"
echo "subproject: built without tests or -Werror; TS, picture and MP3 cover described (build, copy, install)"
