#!/usr/bin/env bash
# Runs the Windows builds' test programs under Wine, on a virtual display: the 64-bit build
# (build-win64) and the 32-bit one (build-win32, under 32-bit Wine), as ./test.sh does.
#
#     scripts/test-windows.sh [x64|x86|all]        (all by default)
#
# Run scripts/build-windows.sh first; scripts/install-windows-deps.sh brings both Wines.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dirs=()
case "${1:-all}" in
    x64) build_dirs=(build-win64) ;;
    x86) build_dirs=(build-win32) ;;
    all) build_dirs=(build-win64 build-win32) ;;
    *) echo "usage: $0 [x64|x86|all]" >&2; exit 2 ;;
esac

for build_dir in "${build_dirs[@]}"; do
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        echo "$build_dir is not configured: run scripts/build-windows.sh first" >&2
        exit 1
    fi
done

for build_dir in "${build_dirs[@]}"; do
    echo "== Windows tests under Wine in $build_dir"
    # Every test program of the build folder, on a virtual display of its own.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ./scripts/wine-ctest.sh "$build_dir" --output-on-failure --parallel "$(nproc)"
done
