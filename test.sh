#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
# Other LV2 plug-ins in the system's folder, as on a musician's machine (the LV2 tests must find
# ours among them), and the open-source gate build/bench/peer_bench measures Stillwave against.
# Only the tests need them, so ./run.sh leaves them out: a user's machine gets no extra plug-ins.
./scripts/install-deps.sh lsp-plugins-lv2

# Paths relative to the checkout let the compiler cache serve other clones and build folders.
export CCACHE_BASEDIR="$PWD"

build_dir=build
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$(nproc)"

# The DSP's portable scalar lanes, which every build without SIMD intrinsics uses (seconds).
./scripts/check-scalar-dsp.sh

# The same suite under the address, undefined-behaviour and thread sanitizers, the fuzzers
# for a fixed time each, and the exhaustive proof of the DSP's exponentials (ctest runs a
# sample of it). STILLWAVE_QUICK_TESTS=1 leaves them out while developing.
if [ "${STILLWAVE_QUICK_TESTS:-0}" != 1 ]; then
    ./scripts/check-sanitizers.sh
    ./scripts/check-fuzz.sh
    ./scripts/check-exact-math.sh "$build_dir"
fi

# Windows, cross-built here: the x64 and x86 plug-ins, their packages and installers, the binaries'
# entry points and imports, and both architectures' test programs under 64-bit and 32-bit Wine
# (the audio compared bit for bit with this build's, the installers installed and removed again).
if [ "${STILLWAVE_QUICK_TESTS:-0}" != 1 ]; then
    ./scripts/build-windows.sh all
    ./scripts/check-windows-binaries.sh build-win64
    ./scripts/check-windows-binaries.sh build-win32
    ./scripts/test-windows.sh
fi

# The plug-in validator over the three formats, as hosts load them.
./scripts/check-validator.sh "$build_dir"

# Some tests open real windows; xvfb-run gives them a display of their own. Without -noreset the
# server resets whenever its last client leaves, and a test that connects at that moment loses its
# connection (it dies of SIGPIPE or finds no display). The suite's summary comes last.
(cd "$build_dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --parallel "$(nproc)")
