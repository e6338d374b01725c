#!/usr/bin/env bash
# The import library for Microsoft's linker links a 32-bit host with SAFESEH
# on (its default), and the host then imports the eight plain names.
# lld-link stands in for Microsoft's linker; the host is built without a C
# runtime, so no Windows SDK is needed.
#   check_msvc_import_lib.sh OUTPUT_DIR INCLUDE_DIR OBJDUMP
set -euo pipefail
out=$1 include=$2 objdump=$3
command -v clang >/dev/null && command -v lld-link >/dev/null || { echo "SKIPPED: clang or lld-link missing"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/host.c" <<'HOST'
#include "zanMediaInfo.h"
int __stdcall entry(void) {
    static const zan_char path[] = {'x', '.', 'w', 'a', 'v', 0};
    static const zan_char list[] = {'x', '.', 'w', 'a', 'v', 0, 0};
    IMediaInfo* info = 0;
    void* other = 0;
    char json[64];
    uint32_t length = 0;
    static ZanReader reader;
    return zan_GetMediaInfoFromReader(&reader, &ZAN_IID_IMediaInfo, &other) + zan_CheckMediaTypeFromReader(&reader) +
           zan_DescribeJsonFromReader(&reader, json, sizeof json, &length) + zan_CheckMediaType(path) + zan_GetMediaInfo(path, &info) +
           zan_GetMediaInfo2(path, &ZAN_IID_IMediaInfo, &other) + zan_DescribeJson(path, json, sizeof json, &length) +
           (int)zan_DescribeJsonList(list, json, sizeof json, &length, 0);
}
HOST
clang --target=i686-pc-windows-msvc -I"$include" -c "$work/host.c" -o "$work/host.obj"
lld-link /safeseh /nodefaultlib /entry:entry /subsystem:console "$work/host.obj" "$out/zanMediaInfo.lib" \
  /out:"$work/host.exe"
imports=$("$objdump" -p "$work/host.exe" | grep -E '^\s+[0-9a-f]+\s+[0-9]+\s+zan_' | awk '{print $3}' | sort | tr '\n' ' ')
want="zan_CheckMediaType zan_CheckMediaTypeFromReader zan_DescribeJson zan_DescribeJsonFromReader zan_DescribeJsonList "
want+="zan_GetMediaInfo zan_GetMediaInfo2 zan_GetMediaInfoFromReader "
[ "$imports" = "$want" ] || { echo "imports: $imports"; exit 1; }
echo "OK: linked with /safeseh, imports $imports"
