#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (address and undefined-behaviour checks on) and runs
# each for a fixed number of inputs (about a minute each on two cores) from the seed corpus in
# tests/fuzz/corpus. A crash fails the run and leaves the input in build-fuzz/findings; it then
# belongs in the corpus as a regression case (in tests/fuzz/regressions when it is large: those
# are run as they are before fuzzing, not mutated). STILLWAVE_FUZZ_SECONDS runs each for that long
# instead, and STILLWAVE_FUZZ_SEED explores from another seed.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-fuzz

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

fuzzers=(StateFuzzer DocumentFuzzer PresetContentFuzzer)
corpora=(state document preset)
# How many inputs each tries by default, from a fixed seed: the run's depth does not depend on
# the machine's speed or load, though what the fuzzer finds new still varies a little from run
# to run (a new finding is a fault all the same).
runs=(75000 500000 30000)

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSTILLWAVE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSTILLWAVE_BUILD_BENCHMARKS=OFF > "$build_dir.configure.log"
cmake --build "$build_dir" --parallel "$(nproc)" --target "${fuzzers[@]}" > "$build_dir.build.log" \
    || { tail -50 "$build_dir.build.log"; exit 1; }

findings="$build_dir/findings"
mkdir -p "$findings"

for i in "${!fuzzers[@]}"; do
    fuzzer=${fuzzers[$i]}
    # New inputs go to a scratch folder, emptied first; the seeds in the repository are only
    # read, and the corpus is not reloaded while running, which would depend on the clock.
    scratch="$build_dir/corpus-${corpora[$i]}"
    rm -rf "$scratch"
    mkdir -p "$scratch"

    if [ -n "${STILLWAVE_FUZZ_SECONDS:-}" ]; then
        limit=(-max_total_time="$STILLWAVE_FUZZ_SECONDS")
        echo "== $fuzzer for ${STILLWAVE_FUZZ_SECONDS}s"
    else
        limit=(-runs="${runs[$i]}")
        echo "== $fuzzer, ${runs[$i]} inputs"
    fi

    # Inputs too large to mutate at speed (the fuzzer's coverage tracing costs per byte) are run
    # as they are, every time, before the fuzzing starts.
    regressions=(tests/fuzz/regressions/"${corpora[$i]}"/*)
    if [ -e "${regressions[0]}" ]; then
        "$build_dir/tests/fuzz/$fuzzer" "${regressions[@]}" > "$build_dir/$fuzzer.regressions.log" 2>&1 \
            || { tail -60 "$build_dir/$fuzzer.regressions.log"; exit 1; }
        echo "== $fuzzer: ${#regressions[@]} large regression inputs pass"
    fi

    "$build_dir/tests/fuzz/$fuzzer" "$scratch" "tests/fuzz/corpus/${corpora[$i]}" \
        -seed="${STILLWAVE_FUZZ_SEED:-1}" "${limit[@]}" -reload=0 -max_len=1048576 -dict=tests/fuzz/xml.dict -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$findings/$fuzzer-" -print_final_stats=1 2> "$build_dir/$fuzzer.log" \
        || { tail -60 "$build_dir/$fuzzer.log"; exit 1; }
    grep -E "stat::number_of_executed_units|Done" "$build_dir/$fuzzer.log" | tail -2
done
