#!/usr/bin/env bash
# Builds and tests everything, stopping at the first failure:
#   1. dev    Linux build, unit, ABI and run tests
#   2. python the Python package (pip into a virtual environment, pytest)
#   3. asan   the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   4. mingw  the 32-bit Windows build, its tests under Wine, the image checks
#   5. tsan   scripts/tsan-cli.sh, when present
#   6. fuzz   every libFuzzer target for ZAN_FUZZ_SECONDS (default 20) each
# Run from anywhere; dependencies come from scripts/install-deps.sh.
# ZAN_JOBS sets the build and test parallelism (default: cores, at most 8).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
JOBS=${ZAN_JOBS:-$(nproc)}
[ "$JOBS" -gt 8 ] && JOBS=8
FUZZ_SECONDS=${ZAN_FUZZ_SECONDS:-20}

# Sums the closing lines of every ctest run for the final line.
TOTAL_PASSED=0
TOTAL_FAILED=0
SUMMARY=()
CURRENT=""
START_ALL=$SECONDS

fail() {
  echo
  echo "test-all: FAILED in section '$CURRENT'" >&2
  exit 1
}

section() {
  CURRENT=$1
  SECTION_START=$SECONDS
  echo
  echo "=================================================================="
  echo "== $1"
  echo "=================================================================="
}

section_done() {
  local took=$((SECONDS - SECTION_START))
  SUMMARY+=("$(printf '%-8s %4d s' "$CURRENT" "$took")")
  echo "== $CURRENT: done in ${took} s"
}

# ctest with its output kept, so the pass counts can be added up.
run_ctest() {
  local log
  log=$(mktemp)
  if ! ctest "$@" -j "$JOBS" 2>&1 | tee "$log"; then
    rm -f "$log"
    fail
  fi
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    local failed=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    TOTAL_FAILED=$((TOTAL_FAILED + failed))
    TOTAL_PASSED=$((TOTAL_PASSED + total - failed))
    [ "$total" -gt 0 ] || { echo "test-all: ctest ran no test"; fail; }
  else
    echo "test-all: no ctest summary line"
    fail
  fi
}

build_preset() {
  cmake --preset "$1" >/dev/null || fail
  cmake --build --preset "$1" -j "$JOBS" || fail
}

section dev
build_preset dev
run_ctest --preset dev
section_done

section python
# The Python package, installed with pip into a fresh virtual environment,
# against the dev build's library.
log=$(mktemp)
if ! bash scripts/test-python.sh build/dev 2>&1 | tee "$log"; then rm -f "$log"; fail; fi
if [[ $(tail -n 1 "$log") =~ ([0-9]+)\ passed ]]; then
  TOTAL_PASSED=$((TOTAL_PASSED + BASH_REMATCH[1]))
else
  rm -f "$log"; echo "test-all: no pytest summary line"; fail
fi
rm -f "$log"
section_done

section asan
build_preset asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest --preset asan
section_done

section mingw
# The static libraries of the Windows build (libogg, libvorbis, TagLib,
# liblzma, LibRaw, libzip, pugixml): built once from Debian's source
# packages, then cached under build/deps/mingw.
bash scripts/build-mingw-deps.sh || fail
build_preset mingw
# One Wine prefix for all the Windows tests; removed again right after.
. scripts/wine-env.sh
wine_env_setup || fail
run_ctest --preset mingw
wine_env_teardown
section_done

if [ -f scripts/tsan-cli.sh ]; then
  section tsan
  bash scripts/tsan-cli.sh || fail
  section_done
fi

section fuzz
build_preset fuzz
shopt -s nullglob
targets=(build/fuzz/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "test-all: no fuzz target built"; fail; }
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="build/fuzz/corpus-run/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  echo "-- $name: ${FUZZ_SECONDS} s"
  if ! "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
    tail -n 60 "build/fuzz/$name.log"
    fail
  fi
  grep -E '^stat::number_of_executed_units' "build/fuzz/$name.log" || true
done
section_done

echo
echo "=================================================================="
echo "== summary (total $((SECONDS - START_ALL)) s)"
printf '   %s\n' "${SUMMARY[@]}"
echo "test-all: $TOTAL_PASSED passed, $TOTAL_FAILED failed"
