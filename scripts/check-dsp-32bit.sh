#!/usr/bin/env bash
# Builds the DSP and its tests as 32-bit x86 code (the plug-in's 32-bit builds run the same
# arithmetic) and runs them: the golden output, the reference model and the sample of
# proved exponentials must come out bit for bit as in the 64-bit build.
#
# Installs Debian's g++-i686-linux-gnu (a cross compiler with its own C library; the
# system's packages are not touched) when it is missing. Builds in build-dsp32.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh g++-i686-linux-gnu

export CCACHE_BASEDIR="$PWD"
build_dir=build-dsp32
toolchain="$PWD/cmake/toolchains/i686-linux-gnu.cmake"
mkdir -p "$build_dir"

# GoogleTest as 32-bit code, from Debian's sources of it.
googletest="$PWD/$build_dir/googletest"
if [ ! -f "$googletest/lib/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$build_dir/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$googletest" > "$build_dir/googletest.log"
    cmake --build "$build_dir/googletest-build" --parallel "$(nproc)" >> "$build_dir/googletest.log"
    cmake --install "$build_dir/googletest-build" >> "$build_dir/googletest.log"
fi

cmake -S . -B "$build_dir/dsp" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DSTILLWAVE_DSP_ONLY=ON -DSTILLWAVE_BUILD_BENCHMARKS=OFF -DSTILLWAVE_BUILD_MATHWALK=OFF \
    -DCMAKE_FIND_ROOT_PATH="$googletest" -DGTest_DIR="$googletest/lib/cmake/GTest" > "$build_dir/configure.log"
cmake --build "$build_dir/dsp" --parallel "$(nproc)" > "$build_dir/build.log" || { tail -50 "$build_dir/build.log"; exit 1; }

echo "== DSP tests as 32-bit x86 code ($build_dir)"
"$build_dir/dsp/tests/dsp/dsp_tests" --gtest_brief=1
