#!/usr/bin/env bash
# Builds the test suite with the address and undefined-behaviour sanitizers, then with the
# thread sanitizer, and runs it under each. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
# Debug line tables are in the hash only through the folder name; sharing across folders is fine.
export CCACHE_NOHASHDIR=true

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=1"

run_with() {
    local sanitizers=$1 build_dir=$2 assertions=$3
    echo "== Tests under -fsanitize=$sanitizers ($build_dir, assertions $assertions)"
    # -O1, as the sanitizers' own guides suggest: the checks keep their speed, and the framework
    # compiles in about half the time of the -O3 that its Release configuration asks for.
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
        -DSTILLWAVE_SANITIZE="$sanitizers" -DSTILLWAVE_ASSERTIONS="$assertions" -DSTILLWAVE_BUILD_BENCHMARKS=OFF \
        > "$build_dir.configure.log"
    cmake --build "$build_dir" --parallel "$(nproc)" > "$build_dir.build.log" || { tail -50 "$build_dir.build.log"; return 1; }
    (cd "$build_dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --parallel "$(nproc)")
}

# The address-sanitizer build keeps the framework's assertions (STILLWAVE_ASSERTIONS): a
# jassert or a message-thread check that fires fails the test it fires in. The thread
# sanitizer's build stays optimised as released.
run_with address,undefined build-asan ON
run_with thread build-tsan OFF
