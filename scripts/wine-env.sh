# Headless Wine for running the Windows build's programs. Source this file:
#
#   . scripts/wine-env.sh
#   wine_env_setup            # private 32-bit prefix in a fresh temporary folder
#   wine_run prog.exe args    # runs one program, exit code passed through
#   wine_env_teardown         # stops the prefix's wineserver, removes the folder
#
# wine_env_setup also arranges the teardown on shell exit. If a prefix is
# already up (ZAN_WINE_READY=1 exported by a parent shell), setup reuses it and
# leaves the teardown to whoever made it. Windows programs write CRLF line ends.

wine_env_setup() {
    if [ "${ZAN_WINE_READY:-}" = 1 ] && [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/.zan-ready" ]; then
        return 0
    fi
    command -v wine >/dev/null 2>&1 || { echo "wine-env: wine is not installed" >&2; return 1; }
    ZAN_WINE_OWNED_PREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zan-wine.XXXXXX") || return 1
    export WINEPREFIX="$ZAN_WINE_OWNED_PREFIX"
    export WINEARCH=win32
    export WINEDEBUG=-all
    # Non-ASCII file names only reach the Windows side intact in a UTF-8 locale.
    export LC_ALL=C.UTF-8
    # No Mono or Gecko installers at first start; nothing here needs them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    trap wine_env_teardown EXIT
    # The server and the services wineboot starts must not hold the caller's
    # output open: a pipe reader would wait for them.
    wineserver -p </dev/null >/dev/null 2>&1 || { echo "wine-env: wineserver failed" >&2; return 1; }
    if ! wineboot -i </dev/null >/dev/null 2>&1; then
        echo "wine-env: wineboot failed" >&2
        return 1
    fi
    : >"$WINEPREFIX/.zan-ready"
    export ZAN_WINE_READY=1
}

wine_env_teardown() {
    if [ -n "${ZAN_WINE_OWNED_PREFIX:-}" ]; then
        WINEPREFIX="$ZAN_WINE_OWNED_PREFIX" wineserver -k </dev/null >/dev/null 2>&1 || true
        # A Wine helper that was still starting can outlive the server and
        # would keep the caller's pipes open: end the Wine processes of this
        # prefix by id.
        local proc pid exe
        for proc in /proc/[0-9]*; do
            pid=${proc#/proc/}
            exe=$(readlink "$proc/exe" 2>/dev/null) || continue
            case "$exe" in */wine*) ;; *) continue ;; esac
            if tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$ZAN_WINE_OWNED_PREFIX"; then
                kill -KILL "$pid" 2>/dev/null || true
            fi
        done
        rm -rf "$ZAN_WINE_OWNED_PREFIX"
        [ "${WINEPREFIX:-}" = "$ZAN_WINE_OWNED_PREFIX" ] && unset WINEPREFIX
        ZAN_WINE_OWNED_PREFIX=
        unset ZAN_WINE_READY
    fi
}

# Runs a Windows program; its exit code is the function's.
wine_run() {
    # Standard input stays closed unless the caller feeds the program
    # (ZAN_WINE_STDIN=1).
    if [ "${ZAN_WINE_STDIN:-}" = 1 ]; then
        wine "$@"
    else
        wine "$@" </dev/null
    fi
}
