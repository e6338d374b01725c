#!/usr/bin/env bash
# Files per second of the zanmediainfo command over a folder of WAV files,
# and of zan_GetMediaInfo / zan_CheckMediaType called in-process
# (bench_folder). Warm cache: the files are read once before timing.
#
# Usage: bench/folder_bench.sh [BUILD_DIR] [FILE_COUNT]
#   BUILD_DIR  build tree of the "bench" preset (default build/bench)
#   FILE_COUNT number of WAV copies (default 2000)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
count=${2:-2000}
cli=$build/out/zanmediainfo
[[ -x $cli ]] || { echo "no $cli: run 'cmake --preset bench && cmake --build --preset bench' first" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/zan_folder_bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# One 0.1 s 8000 Hz mono 16-bit WAV, copied count times.
python3 - "$dir" "$count" <<'PY'
import os, struct, sys
folder, count = sys.argv[1], int(sys.argv[2])
data = bytes(1600)
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
wav = b"RIFF" + struct.pack("<I", len(body)) + body
for i in range(count):
    with open(os.path.join(folder, "clip%05d.wav" % i), "wb") as f:
        f.write(wav)
PY
cat "$dir"/* > /dev/null

now_ns() { date +%s%N; }

# Best of three runs.
measure() {
    local label=$1; shift
    local best=0
    for _ in 1 2 3; do
        local start end
        start=$(now_ns)
        "$@" > /dev/null
        end=$(now_ns)
        local ns=$((end - start))
        if (( best == 0 || ns < best )); then best=$ns; fi
    done
    awk -v n="$count" -v ns="$best" -v label="$label" \
        'BEGIN { printf "%-36s %8.1f ms  %10.0f files/s\n", label, ns / 1e6, n / (ns / 1e9) }'
}

echo "$count WAV files in a temporary folder"
measure "zanmediainfo -r DIR" "$cli" -r "$dir"
measure "zanmediainfo -r --json DIR" "$cli" -r --json "$dir"
measure "zanmediainfo -r --json -j 8 DIR" "$cli" -r --json -j 8 "$dir"
measure "zanmediainfo -r --check DIR" "$cli" -r --check "$dir"
measure "zanmediainfo -r --check -j 8 DIR" "$cli" -r --check -j 8 "$dir"

if [[ -x $build/bench/bench_folder ]]; then
    echo
    echo "in-process (bench_folder, items_per_second = files/s):"
    ZAN_BENCH_FILES=$count "$build/bench/bench_folder" --benchmark_min_time=0.5 2>/dev/null |
        awk '/folder/ { for (i = 1; i <= NF; ++i) if ($i ~ /^items_per_second=/) print "  " $1, substr($i, 18) }'
fi
