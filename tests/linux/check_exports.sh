#!/usr/bin/env bash
# The shared library exports exactly its entry points (see the header); everything
# else stays hidden (visibility and version script).
set -euo pipefail
lib=$1
got=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sed 's/@.*//' | sort)
want=$(printf '%s\n' zan_CheckMediaType zan_DescribeJson zan_DescribeJsonList zan_GetMediaInfo zan_GetMediaInfo2 \
  zan_GetMediaInfoFromReader zan_CheckMediaTypeFromReader zan_DescribeJsonFromReader | sort)
if [ "$got" != "$want" ]; then
  echo "unexpected exports of $lib:"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi
echo "exports of $(basename "$lib"): $(echo $got)"
