#!/usr/bin/env bash
# Builds and tests everything, stopping at the first failure:
#   1. dev    the include layering (scripts/check-includes.sh), the Linux
#             build, unit, ABI and run tests
#   2. python the Python package (pip into a virtual environment, pytest)
#   3. asan   the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   4. mingw  the 32-bit Windows build, its tests under Wine, the image checks
#   5. tsan   scripts/tsan-cli.sh, when present
#   6. fuzz   every libFuzzer target for ZAN_FUZZ_SECONDS (default 20) each,
#             ZAN_JOBS targets at a time, each with its dictionary
#             (fuzz/fuzz_<name>.dict, else fuzz/media.dict) and seeds from
#             fuzz/corpus/fuzz_<name>/ and the small files of tests/media
# Usage: scripts/test-all.sh [SECTION...]   e.g.  scripts/test-all.sh dev asan
# (no section: all of them, in the order above).
# Run from anywhere; dependencies come from scripts/install-deps.sh.
# ZAN_JOBS sets the build, test and fuzz parallelism (default: cores, at most 8).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
JOBS=${ZAN_JOBS:-$(nproc)}
[ "$JOBS" -gt 8 ] && JOBS=8
[ "$JOBS" -lt 1 ] && JOBS=1
export ZAN_JOBS=$JOBS
FUZZ_SECONDS=${ZAN_FUZZ_SECONDS:-20}
# Files of tests/media up to this size seed every fuzz target.
SEED_MAX_BYTES=${ZAN_SEED_MAX_BYTES:-65536}

ALL_SECTIONS=(dev python asan mingw tsan fuzz)
if [ $# -eq 0 ]; then
  SECTIONS=("${ALL_SECTIONS[@]}")
else
  SECTIONS=()
  for want in "$@"; do
    case " ${ALL_SECTIONS[*]} " in
      *" $want "*) SECTIONS+=("$want") ;;
      *) echo "test-all: unknown section '$want' (sections: ${ALL_SECTIONS[*]})" >&2; exit 2 ;;
    esac
  done
fi
wanted() {
  local s
  for s in "${SECTIONS[@]}"; do [ "$s" = "$1" ] && return 0; done
  return 1
}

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

# One fuzz target over its dictionary and seeds; the log and the final
# statistics go to build/fuzz/<name>.log.
fuzz_one() {
  local target=$1 name dict corpus seeds=()
  name=$(basename "$target")
  dict="fuzz/$name.dict"
  [ -f "$dict" ] || dict=fuzz/media.dict
  corpus="build/fuzz/corpus-run/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  seeds+=(build/fuzz/media-seeds)
  "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=96 -print_final_stats=1 \
    -dict="$dict" "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1
}

# The small files of tests/media, one seed folder shared by every target.
media_seeds() {
  rm -rf build/fuzz/media-seeds
  mkdir -p build/fuzz/media-seeds
  find tests/media -type f -size -"$((SEED_MAX_BYTES + 1))"c ! -name '*.md' ! -name '*.py' ! -name '*.json' \
    -exec cp {} build/fuzz/media-seeds/ \;
}

if wanted dev; then
  section dev
  # The layering of the tree, by its include lines.
  bash scripts/check-includes.sh || fail
  build_preset dev
  run_ctest --preset dev
  section_done
fi

if wanted python; then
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
fi

if wanted asan; then
  section asan
  build_preset asan
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest --preset asan
  section_done
fi

if wanted mingw; then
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
fi

if wanted tsan && [ -f scripts/tsan-cli.sh ]; then
  section tsan
  bash scripts/tsan-cli.sh || fail
  section_done
fi

if wanted fuzz; then
  section fuzz
  build_preset fuzz
  shopt -s nullglob
  targets=()
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] && [ -f "$target" ] && targets+=("$target")
  done
  [ ${#targets[@]} -gt 0 ] || { echo "test-all: no fuzz target built"; fail; }
  media_seeds
  echo "-- ${#targets[@]} targets, ${FUZZ_SECONDS} s each, $JOBS at a time"
  # Up to JOBS targets at once; each failure is reported with its log.
  declare -A running=()
  fuzz_failed=0
  reap() {
    local pid=$1 name=${running[$1]}
    if wait "$pid"; then
      echo "-- $name: $(grep -E '^stat::number_of_executed_units' "build/fuzz/$name.log" || echo 'no stats')"
    else
      echo "-- $name: FAILED"
      tail -n 60 "build/fuzz/$name.log"
      fuzz_failed=1
    fi
    unset "running[$pid]"
  }
  for target in "${targets[@]}"; do
    while [ ${#running[@]} -ge "$JOBS" ]; do
      for pid in "${!running[@]}"; do
        if ! kill -0 "$pid" 2>/dev/null; then reap "$pid"; fi
      done
      [ ${#running[@]} -ge "$JOBS" ] && sleep 1
    done
    fuzz_one "$target" &
    running[$!]=$(basename "$target")
  done
  for pid in "${!running[@]}"; do reap "$pid"; done
  [ "$fuzz_failed" -eq 0 ] || fail
  section_done
fi

echo
echo "=================================================================="
echo "== summary (total $((SECONDS - START_ALL)) s)"
printf '   %s\n' "${SUMMARY[@]}"
echo "test-all: $TOTAL_PASSED passed, $TOTAL_FAILED failed"
