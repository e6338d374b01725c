#!/usr/bin/env bash
# Builds the "tsan" preset and runs zanmediainfo on 8 threads over
# tests/media and over a temporary folder of a few hundred generated WAV
# files (plus damaged and foreign ones), in JSON and check modes. Fails on
# any ThreadSanitizer report.
#
# Usage: scripts/tsan-cli.sh [FILE_COUNT]   (default 400; build jobs: ZAN_JOBS, else JOBS,
# else the cores, at most 8)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-400}
cd "$root"
cmake --preset tsan > /dev/null
jobs=${ZAN_JOBS:-${JOBS:-$(nproc)}}
(( jobs > 8 )) && jobs=8
# Every component, so that each is loaded (once) while the threads run.
cmake --build --preset tsan -j "$jobs"
cli=$root/build/tsan/out/zanmediainfo

work=$(mktemp -d "${TMPDIR:-/tmp}/zan_tsan_cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/media/nested"
python3 - "$work/media" "$count" <<'PY'
import os, struct, sys
folder, count = sys.argv[1], int(sys.argv[2])
def wav(rate, channels, bits, frames):
    block = channels * bits // 8
    data = bytes(frames * block)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body
for i in range(count):
    sub = "nested" if i % 3 == 0 else ""
    if i % 25 == 0:
        content = bytes(64)                   # damaged: the WAV parser rejects it
    elif i % 31 == 0:
        content = b"RIFF\x04\x00\x00\x00WAVE"  # truncated header
    else:
        content = wav(8000 + 10 * i, 1 + i % 2, 8 * (1 + i % 2), 100 + i)
    with open(os.path.join(folder, sub, "clip%04d.wav" % i), "wb") as f:
        f.write(content)
with open(os.path.join(folder, "notes.txt"), "w") as f:
    f.write("not media\n")
PY

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$root/tests/tsan/suppressions.txt ${TSAN_OPTIONS:-}"
failed=0

# Exit status 1 (a file not recognised) is expected here; anything else, or
# a report in the log, is a failure.
run() {
    local log=$work/run.log rc=0
    "$cli" "$@" > "$work/out.json" 2> "$log" || rc=$?
    local lines
    lines=$(wc -l < "$work/out.json")
    if grep -q "ThreadSanitizer" "$log" || (( rc != 0 && rc != 1 )); then
        echo "FAIL (status $rc): zanmediainfo $*" >&2
        cat "$log" >&2
        failed=1
    else
        echo "ok   (status $rc, $lines lines): zanmediainfo $*"
    fi
}

if [[ -d tests/media ]]; then
    run -j 8 --json -r tests/media
    run -j 8 --check --json -r tests/media
fi
run -j 8 --json -r "$work/media"
run -j 8 --check --json -r "$work/media"
# Text mode and more threads than cores, so that workers wait for room.
run -j 32 -r "$work/media" "$work/media"

# 16 threads over every test file at once, three rounds, and one object
# shared between threads for its reference count.
if [[ -d tests/media ]]; then
    mapfile -t media < <(find tests/media -type f ! -name '*.md' ! -name '*.py' ! -name '*.json' | sort)
    log=$work/concurrency.log
    if "$root/build/tsan/tests/zan_tsan_concurrency" 3 "${media[@]}" > "$log" 2>&1 && ! grep -q ThreadSanitizer "$log"; then
        echo "ok   $(tail -n 1 "$log")"
    else
        echo "FAIL: zan_tsan_concurrency" >&2
        cat "$log" >&2
        failed=1
    fi
fi

exit $failed
