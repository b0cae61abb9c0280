#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (address and undefined-behaviour checks on) and runs
# each for a fixed time from the seed corpus in tests/fuzz/corpus. A crash fails the run and
# leaves the input in build-fuzz/findings; it then belongs in the corpus as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${STILLWAVE_FUZZ_SECONDS:-60}
build_dir=build-fuzz

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

fuzzers=(StateFuzzer DocumentFuzzer PresetContentFuzzer)
corpora=(state document preset)

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSTILLWAVE_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSTILLWAVE_BUILD_BENCHMARKS=OFF > "$build_dir.configure.log"
cmake --build "$build_dir" --parallel "$(nproc)" --target "${fuzzers[@]}" > "$build_dir.build.log" \
    || { tail -50 "$build_dir.build.log"; exit 1; }

findings="$build_dir/findings"
mkdir -p "$findings"

for i in "${!fuzzers[@]}"; do
    fuzzer=${fuzzers[$i]}
    # New inputs go to a scratch folder, emptied first; the seeds in the repository are only
    # read. With the fixed seed, a run explores the same inputs on every machine, only more or
    # fewer of them in the time given, so a green run here stays green in CI.
    scratch="$build_dir/corpus-${corpora[$i]}"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    echo "== $fuzzer for ${seconds}s"
    "$build_dir/tests/fuzz/$fuzzer" "$scratch" "tests/fuzz/corpus/${corpora[$i]}" \
        -seed="${STILLWAVE_FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$findings/$fuzzer-" -print_final_stats=1 2> "$build_dir/$fuzzer.log" \
        || { tail -60 "$build_dir/$fuzzer.log"; exit 1; }
    grep -E "stat::number_of_executed_units|Done" "$build_dir/$fuzzer.log" | tail -2
done
