#!/usr/bin/env bash
# Cross-builds Stillwave for Windows on this Debian machine and packages it:
#
#     scripts/build-windows.sh [x64|x86|all]        (all by default)
#
# x64 goes into build-win64: the VST2 library Stillwave.dll, the VST3 bundle Stillwave.vst3, the
# standalone Stillwave.exe and the test programs that scripts/test-windows.sh runs under Wine.
# x86 goes into build-win32: Stillwave.dll, Stillwave.vst3 and its test programs. Each ends with
# Stillwave-<version>-windows-<arch>.zip in its build folder.
#
# It installs missing packages, builds the tools the cross builds run on this machine in the
# normal Linux build folder (build), and the static libraries in build-windows-libs.
set -euo pipefail
cd "$(dirname "$0")/.."

architectures=()
case "${1:-all}" in
    x64) architectures=(x64) ;;
    x86) architectures=(x86) ;;
    all) architectures=(x64 x86) ;;
    *) echo "usage: $0 [x64|x86|all]" >&2; exit 2 ;;
esac

./scripts/install-deps.sh
./scripts/install-windows-deps.sh

# Paths relative to the checkout let the compiler cache serve other clones and build folders,
# the cross compilers' objects included.
export CCACHE_BASEDIR="$PWD"
jobs="$(nproc)"

# The factory database generator and the Linux reference renders (which need the Linux VST2
# library) run natively; the cross builds import them from this build folder.
native_dir=build
cmake -S . -B "$native_dir" -DCMAKE_BUILD_TYPE=Release -DSTILLWAVE_BUILD_TESTS=ON > /dev/null
cmake --build "$native_dir" --parallel "$jobs" --target stillwave-factorydb stillwave-linux-renders

for architecture in "${architectures[@]}"; do
    if [ "$architecture" = x64 ]; then
        triple=x86_64-w64-mingw32
        build_dir=build-win64
    else
        triple=i686-w64-mingw32
        build_dir=build-win32
    fi

    echo "== Windows $architecture ($triple) in $build_dir"
    ./scripts/build-windows-libs.sh "$triple"

    cmake -S . -B "$build_dir" \
        --toolchain "cmake/toolchains/$triple.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DSTILLWAVE_BUILD_BENCHMARKS=OFF \
        -DSTILLWAVE_NATIVE_BUILD_DIR="$PWD/$native_dir" > /dev/null
    # Everything: the plug-ins, the standalone application and the tests.
    cmake --build "$build_dir" --parallel "$jobs"

    (cd "$build_dir" && cpack -G ZIP > /dev/null)
    ls -l "$build_dir"/Stillwave-*-windows-"$architecture".zip
done
