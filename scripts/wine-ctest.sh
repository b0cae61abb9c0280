#!/usr/bin/env bash
# Runs ctest in a Windows build folder with Wine's server and background services started first:
#
#     scripts/wine-ctest.sh BUILD_DIR [CTEST_ARGUMENTS...]
#
# Wine otherwise starts them from the first test program, they keep that program's output open,
# and ctest waits for them for ever. Started here, with their output going nowhere and on the
# same display as the tests (scripts/test-windows.sh runs this under xvfb-run), they outlive every
# test program (the server is persistent) and are stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:?usage: $0 BUILD_DIR [CTEST_ARGUMENTS...]}"
shift
wine_dir="$PWD/$build_dir/wine"

./scripts/wine-run.sh "$wine_dir" --prepare

export WINEPREFIX="$wine_dir/prefix"
export WINEDEBUG=-all
wineserver -f -p > /dev/null 2>&1 &
server=$!
trap 'wineserver -k 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

# The first program of the session brings up the services, here without ctest's pipes.
./scripts/wine-run.sh "$wine_dir" cmd /c exit < /dev/null > /dev/null 2>&1

cd "$build_dir"
ctest "$@"
