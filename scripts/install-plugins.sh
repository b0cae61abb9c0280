#!/usr/bin/env bash
# Copies the built plug-ins into the user's folders and the renderer into ~/.local/bin.
set -euo pipefail

build_dir=${1:?usage: install-plugins.sh BUILD_DIR}
artefacts="$build_dir/Stillwave_artefacts/Release"

install_copy() {
    local source=$1 target_dir=$2
    mkdir -p "$target_dir"
    rm -rf "$target_dir/$(basename "$source")"
    cp -R "$source" "$target_dir/"
    echo "Installed $target_dir/$(basename "$source")"
}

install_copy "$artefacts/VST/Stillwave.so" "$HOME/.vst"
install_copy "$artefacts/VST3/Stillwave.vst3" "$HOME/.vst3"
install_copy "$artefacts/LV2/Stillwave.lv2" "$HOME/.lv2"
install_copy "$build_dir/tools/render/stillwave-render" "$HOME/.local/bin"
