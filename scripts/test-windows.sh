#!/usr/bin/env bash
# Runs the Windows builds' test programs under Wine, on a virtual display:
#
#     scripts/test-windows.sh           the 64-bit build (build-win64), as ./test.sh does
#     scripts/test-windows.sh --x86     the 32-bit build (build-win32) too
#
# Run scripts/build-windows.sh first. The 32-bit run needs 32-bit Wine (wine32:i386), which is not
# installed by anything else: on request this script adds the i386 architecture to dpkg and
# installs it, which on a Debian 12 image changes about 60 system packages; it says so first.
set -euo pipefail
cd "$(dirname "$0")/.."

with_x86=0
for argument in "$@"; do
    case "$argument" in
        --x86) with_x86=1 ;;
        *) echo "usage: $0 [--x86]" >&2; exit 2 ;;
    esac
done

# Every test program of one build folder under Wine, on a virtual display of its own.
run_tests() {
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ./scripts/wine-ctest.sh "$1" --output-on-failure --parallel "$(nproc)"
}

install_32_bit_wine() {
    if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
        return
    fi

    echo "The 32-bit tests need 32-bit Wine. This will now add the i386 architecture to dpkg"
    echo "(dpkg --add-architecture i386) and install wine32:i386 with the 32-bit libraries it"
    echo "needs; on Debian 12 that installs or upgrades about 60 system packages."
    local sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" dpkg --add-architecture i386
    ./scripts/install-deps.sh wine32:i386
}

for build_dir in build-win64 $([ "$with_x86" = 1 ] && echo build-win32); do
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        echo "$build_dir is not configured: run scripts/build-windows.sh first" >&2
        exit 1
    fi
done

echo "== Windows x64 tests under Wine"
run_tests build-win64

if [ "$with_x86" = 1 ]; then
    install_32_bit_wine
    export CCACHE_BASEDIR="$PWD"
    # ./test.sh builds only the 32-bit plug-ins; the test programs are built here.
    cmake --build build-win32 --parallel "$(nproc)"
    echo "== Windows x86 tests under Wine"
    run_tests build-win32
fi
