#!/usr/bin/env bash
# Emulator for the cross-compiled Windows programs (CMAKE_CROSSCOMPILING_EMULATOR):
# runs one program under Wine and passes its exit code through. It uses the
# prefix of a parent shell that sourced wine-env.sh and ran wine_env_setup;
# otherwise it brings up a private prefix for this one run and removes it after.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
wine_env_setup || exit 125
wine_run "$@"
