#!/usr/bin/env bash
# Proves the DSP's exponentials (src/dsp/ExactMath) correctly rounded on every argument the
# noise-reduction unit can produce: tools/mathwalk walks the three whole domains on all
# cores and checks each result against MPFR, and checks every constant of the tables.
#
#   scripts/check-exact-math.sh [BUILD_DIR]
#
# With a build folder that already holds the tool (./test.sh passes its own), it is used;
# otherwise a DSP-only build is made in build-mathwalk. A few minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
build_dir=${1:-build-mathwalk}

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSTILLWAVE_DSP_ONLY=ON -DSTILLWAVE_BUILD_TESTS=OFF \
        -DSTILLWAVE_BUILD_BENCHMARKS=OFF > "$build_dir.configure.log"
fi
cmake --build "$build_dir" --target mathwalk --parallel "$(nproc)" > "$build_dir.mathwalk.log" || { tail -50 "$build_dir.mathwalk.log"; exit 1; }

echo "== Exhaustive walks of ExactMath against MPFR ($build_dir)"
"$build_dir/tools/mathwalk/mathwalk" --threads "$(nproc)"
