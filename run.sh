#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins in Release, installs them into the user's plug-in
# folders (and the standalone application and renderer into ~/.local/bin, with a menu entry), then
# runs the demo clip through the noise reduction.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

# Paths relative to the checkout let the compiler cache serve other clones and build folders.
export CCACHE_BASEDIR="$PWD"

build_dir=build-release
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSTILLWAVE_BUILD_TESTS=OFF -DSTILLWAVE_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$(nproc)" \
    --target Stillwave_VST Stillwave_VST3 Stillwave_LV2 Stillwave_Standalone stillwave-render stillwave-demo

# Laid out as the package lays out /usr, then copied into ~/.vst, ~/.vst3, ~/.lv2 and ~/.local
# (the application and renderer in ~/.local/bin, the menu entry and icon in ~/.local/share).
stage="$build_dir/stage"
rm -rf "$stage"
cmake --install "$build_dir" --prefix "$stage" --strip > /dev/null
./packaging/install.sh --from "$stage"

demo_dir="$build_dir/demo"
mkdir -p "$demo_dir"
"$build_dir/tools/demo/stillwave-demo" make "$demo_dir/demo-in.wav"
"$HOME/.local/bin/stillwave-render" "$demo_dir/demo-in.wav" "$demo_dir/demo-out.wav" --threshold 0.5 \
    --plot "$demo_dir/demo-plot.png"

echo
echo "Demo clip: $demo_dir/demo-in.wav -> $demo_dir/demo-out.wav (threshold 0.5)"
echo "What the noise reduction did, as a picture: $demo_dir/demo-plot.png"
"$build_dir/tools/demo/stillwave-demo" measure "$demo_dir/demo-in.wav" "$demo_dir/demo-out.wav"
