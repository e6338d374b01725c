#!/usr/bin/env bash
# Kept for existing callers: TagLib for the Windows build is one of the
# packages of scripts/build-mingw-deps.sh, which builds it (with the other
# Windows dependencies when called without package names) into the shared
# prefix build/deps/mingw.
#
#   scripts/build-taglib-mingw.sh [prefix]
exec bash "$(dirname "${BASH_SOURCE[0]}")/build-mingw-deps.sh" "$@" taglib
