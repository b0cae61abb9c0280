#!/usr/bin/env bash
# Runs the plug-in validator over the VST2, VST3 and LV2 builds at its strictest level, editor tests
# included, each from a private HOME under a virtual display. The validator comes from
# STILLWAVE_PLUGINVAL or from the shared tools beside the checkout; without either it says so and
# passes, since a user's own clone has no shared tools.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
artefacts="$PWD/$build_dir/Stillwave_artefacts/Release"
lv2_uri="https://orvane.audio/plugins/stillwave"

validator="${STILLWAVE_PLUGINVAL:-$PWD/../shared/tools/pluginval/pluginval}"
if [ ! -x "$validator" ]; then
    echo "Plug-in validator not found (set STILLWAVE_PLUGINVAL): validation skipped."
    exit 0
fi

work_dir="$PWD/$build_dir/validator"
rm -rf "$work_dir"
mkdir -p "$work_dir"

# validate NAME TARGET [LV2 bundle to install first]
validate() {
    local name="$1" target="$2" bundle="${3:-}"
    local home="$work_dir/$name-home"
    mkdir -p "$home"

    if [ -n "$bundle" ]; then
        mkdir -p "$home/.lv2"
        cp -r "$bundle" "$home/.lv2/"
    fi

    echo "Validating $name..."
    if HOME="$home" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$validator" --strictness-level 10 \
            --validate-in-process --output-dir "$work_dir/$name-logs" --validate "$target" \
            > "$work_dir/$name.log" 2>&1; then
        echo "$name: passed"
        return 0
    fi

    echo "$name: FAILED (full log: $work_dir/$name.log)"
    grep -E '^!!!|FAILURE' "$work_dir/$name.log" | head -40 || true
    tail -5 "$work_dir/$name.log"
    return 1
}

status=0
validate VST2 "$artefacts/VST/Stillwave.so" || status=1
validate VST3 "$artefacts/VST3/Stillwave.vst3" || status=1
validate LV2 "$lv2_uri" "$artefacts/LV2/Stillwave.lv2" || status=1
exit $status
