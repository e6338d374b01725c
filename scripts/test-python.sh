#!/usr/bin/env bash
# The Python package's tests, as a user installs it: a fresh virtual
# environment that sees Debian's packages (pytest, setuptools, dask), the
# package installed with pip from python/, then pytest against the library
# of a build (default: the dev build).
#
#   scripts/test-python.sh [BUILD_DIR]
# Prints pytest's closing line ("N passed ...").
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$ROOT/build/dev}
# Absolute: the tests run from a folder of their own.
build=$(cd "$build" 2>/dev/null && pwd) || { echo "test-python: no build folder ${1:-$ROOT/build/dev}" >&2; exit 1; }
library=$build/out/libzanMediaInfo.so
[ -e "$library" ] || { echo "test-python: no library at $library (build the dev preset first)" >&2; exit 1; }
# Debian's interpreter: the packages above are installed for it.
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
# A copy of the package folder and of the public header beside it, as in the
# tree (the package is built with the header's media type list), so that
# pip's build files stay out of the tree.
mkdir -p "$work/src/include"
cp -r "$ROOT/python" "$work/src/python"
cp "$ROOT/include/zanMediaInfo.h" "$work/src/include/"
"$work/venv/bin/pip" install -q --no-build-isolation --no-index --disable-pip-version-check "$work/src/python"
cd "$work"
ZANMEDIAINFO_LIBRARY=$library "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$ROOT/python/tests"
