#!/usr/bin/env bash
# Runs a Windows program under Wine, in a prefix of its own:
#
#     scripts/wine-run.sh WINE_DIR PROGRAM [ARGUMENTS...]
#     scripts/wine-run.sh WINE_DIR --prepare
#
# WINE_DIR (a folder of a build tree) holds the prefix, made on first use. The cross builds use
# this script as their CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs every test program through it.
set -euo pipefail

wine_dir="${1:?usage: $0 WINE_DIR PROGRAM [ARGUMENTS...] | $0 WINE_DIR --prepare}"
shift
wine_dir="$(mkdir -p "$wine_dir" && cd "$wine_dir" && pwd)"

export WINEPREFIX="$wine_dir/prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No installer prompts for Wine's .NET and HTML engines, which nothing here uses.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

prepare_prefix() {
    mkdir -p "$wine_dir"
    # Test programs start in parallel; the first one makes the prefix while the others wait.
    exec 8>"$wine_dir/.prefix.lock"
    flock 8

    # The mark (which the tests look for too) says what a ready prefix has; an older one is made afresh.
    local mark="$WINEPREFIX/.stillwave-ready"
    local recipe="own user folders, no crash dialog"
    if [ "$(cat "$mark" 2> /dev/null)" != "$recipe" ]; then
        rm -rf "$WINEPREFIX"
        wineboot -i > "$wine_dir/wineboot.log" 2>&1
        wineserver -w

        # Wine links the user's Documents, Desktop and the like to the real home folder. Tests
        # write presets into Documents, so every such link becomes a plain folder of the prefix.
        local link
        for link in "$WINEPREFIX"/drive_c/users/*/*; do
            if [ -L "$link" ]; then
                rm "$link"
                mkdir "$link"
            fi
        done

        # A program that crashes ends at once with a failing exit code and a backtrace on its
        # standard error, instead of opening Wine's crash dialog and waiting for someone to close
        # it (a test would then only fail at its timeout).
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >> "$wine_dir/wineboot.log" 2>&1
        wineserver -w

        echo "$recipe" > "$mark"
    fi

    flock -u 8
    exec 8>&-
}

prepare_prefix

if [ "${1:-}" = --prepare ]; then
    exit 0
fi

exec wine "$@"
