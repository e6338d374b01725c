#!/usr/bin/env bash
# Builds a wheel of the Python package that carries the native library and
# its run-time components of a build (default: the dev build), for this
# platform; pip installs it into any virtual environment, where it works
# with no further setting.
#
#   scripts/build-wheel.sh [BUILD_DIR] [OUT_DIR]      (default OUT_DIR: dist/)
# Needs setuptools and wheel for the interpreter (Debian: python3-setuptools
# python3-wheel; elsewhere: python -m pip install setuptools wheel).
# PYTHON picks the interpreter (default python3).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$ROOT/build/dev}" && pwd)
mkdir -p "${2:-$ROOT/dist}"
out=$(cd "${2:-$ROOT/dist}" && pwd)
python=${PYTHON:-python3}
[ -e "$build/out/libzanMediaInfo.so.0" ] || [ -e "$build/out/zanMediaInfo.dll" ] ||
  { echo "build-wheel: no library in $build/out (build it first)" >&2; exit 1; }
# From a copy, so that setuptools' build folder stays out of the tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/include"
cp -r "$ROOT/python" "$work/src/python"
cp "$ROOT/include/zanMediaInfo.h" "$work/src/include/"
ZANMEDIAINFO_BUNDLE=$build/out "$python" -m pip wheel -q --no-build-isolation --no-deps --no-index \
  --disable-pip-version-check "$work/src/python" -w "$out"
ls "$out"/zanmediainfo-*.whl
