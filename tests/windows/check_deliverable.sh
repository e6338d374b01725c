#!/usr/bin/env bash
# The Windows deliverable folder and what cmake --install writes for
# Windows: the images stripped, each with a version resource whose product
# version is the library's and a debug link to its debug file (kept under
# the build's debug/ folder and installed under debug/); the headers, the
# examples, the README's Windows section as text with CRLF line ends, the
# example INI files and the third-party versions beside them.
#   check_deliverable.sh BUILD_DIR VERSION OBJDUMP
set -euo pipefail
build=$1 version=$2 objdump=$3
out=$build/out
debug=$build/debug
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# An image: no debug sections, a debug link, the version resource.
check_image() {  # check_image IMAGE DEBUG_FILE
  local image=$1 debugfile=$2 sections
  sections=$("$objdump" -h "$image")
  grep -q ' \.debug_' <<<"$sections" && fail "$image carries debug sections"
  grep -q ' \.gnu_debuglink' <<<"$sections" || fail "$image has no debug link"
  grep -q ' \.rsrc' <<<"$sections" || fail "$image has no resources"
  if command -v exiftool >/dev/null; then
    local product
    product=$(exiftool -s3 -ProductVersion "$image")
    [ "$product" = "$version" ] || fail "$image: product version '$product', expected $version"
  fi
  [ -f "$debugfile" ] || { fail "no debug file $debugfile"; return; }
  "$objdump" -h "$debugfile" | grep -q ' \.debug_info' || fail "$debugfile holds no debug information"
}

images=0
while IFS= read -r -d '' image; do
  rel=${image#"$out"/}
  check_image "$image" "$debug/$rel.debug"
  images=$((images + 1))
done < <(find "$out" \( -name '*.dll' -o -name '*.exe' \) -print0)
[ "$images" -ge 9 ] || fail "only $images images in $out"

for f in include/zanMediaInfo.h include/zanMediaInfo.hpp examples/host.c examples/host.cpp \
         examples/host_loadlibrary.c README-Windows.txt ZanMediaInfo.example.ini ZanMediaInfo3D.example.ini \
         THIRD-PARTY-VERSIONS.txt; do
  [ -f "$out/$f" ] || fail "missing in the output folder: $f"
done
readme=$out/README-Windows.txt
if [ -f "$readme" ]; then
  head -1 "$readme" | grep -q "zanMediaInfo $version" || fail "README-Windows.txt does not name version $version"
  grep -q $'^\*\*INI files\.\*\*.*\r$' "$readme" || fail "README-Windows.txt lacks the INI rules or CRLF line ends"
  [ "$(grep -c $'[^\r]$' "$readme" || true)" = 0 ] || fail "README-Windows.txt has lines without CR"
fi

# cmake --install for Windows.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zanMediaInfo.dll bin/HuxPCMac.dll bin/AddOn_Ingest/PicIngest.dll bin/zanmediainfo.exe \
         bin/README-Windows.txt bin/ZanMediaInfo.example.ini bin/ZanMediaInfo3D.example.ini \
         bin/THIRD-PARTY-VERSIONS.txt include/zanMediaInfo.h include/zanMediaInfo.hpp \
         lib/libzanMediaInfo.dll.a lib/zanMediaInfo.lib share/doc/zanMediaInfo/examples/host.c \
         share/doc/zanMediaInfo/examples/host_loadlibrary.c debug/zanMediaInfo.dll.debug \
         debug/AddOn_Ingest/PicIngest.dll.debug; do
  [ -e "$prefix/$f" ] || fail "missing after install: $f"
done
while IFS= read -r -d '' image; do
  rel=${image#"$prefix"/bin/}
  check_image "$image" "$prefix/debug/$rel.debug"
done < <(find "$prefix/bin" \( -name '*.dll' -o -name '*.exe' \) -print0)

[ "$failures" = 0 ] || exit 1
echo "OK: $images images stripped with version $version and debug files; SDK files in the folder and the install"
