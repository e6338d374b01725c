#!/usr/bin/env bash
# Kept for existing callers: TagLib for the Windows build is one of the
# packages of scripts/build-mingw-deps.sh, which builds it with the other
# static Windows dependencies (each once, cached) into the shared prefix
# build/deps/mingw, so that the mingw build configures after this script.
#
#   scripts/build-taglib-mingw.sh [prefix]
exec bash "$(dirname "${BASH_SOURCE[0]}")/build-mingw-deps.sh" "$@"
