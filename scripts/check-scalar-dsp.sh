#!/usr/bin/env bash
# Builds the DSP alone with its portable scalar lanes (what a build without SIMD intrinsics uses)
# and runs its tests, which compare with the same golden and reference outputs as the SIMD build.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
build_dir=build-dsp-scalar

echo "== DSP tests with the scalar lanes ($build_dir)"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSTILLWAVE_DSP_ONLY=ON -DSTILLWAVE_DSP_SCALAR=ON \
    -DSTILLWAVE_BUILD_BENCHMARKS=OFF > "$build_dir.configure.log"
cmake --build "$build_dir" --parallel "$(nproc)" > "$build_dir.build.log" || { tail -50 "$build_dir.build.log"; exit 1; }
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" | tail -3)
