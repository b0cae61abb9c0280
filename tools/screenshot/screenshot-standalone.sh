#!/usr/bin/env bash
# Photographs the standalone application's window under a virtual X server, at 1x and at 2x
# display scale, so the artwork can be judged as a player sees it and checked crisp on a
# high-density screen.
#
#   tools/screenshot/screenshot-standalone.sh [build folder]    -> <build>/screenshots/*.png
#
# Needs Xvfb, xprop/xdpyinfo/xwininfo (x11-utils), import (imagemagick) and gsettings with the
# GNOME interface schema; scripts/install-deps.sh installs them.
set -euo pipefail

build_dir=$(realpath "${1:-build}")
app="$build_dir/Stillwave_artefacts/Release/Standalone/Stillwave"
out="$build_dir/screenshots"

if [ ! -x "$app" ]; then
    echo "no standalone application at $app: build the Stillwave_Standalone target first" >&2
    exit 1
fi

mkdir -p "$out"

# Runs inside the virtual display: start the app, wait for its window to be mapped and painted,
# grab it, and quit.
photograph() {
    local target=$1 scale=$2
    # The framework takes a monitor's scale from the desktop's settings (GNOME's scaling factor,
    # asked through gsettings) and only when a window manager has published a work area. There is
    # neither here: publish the work area, and give the app a settings file of its own.
    local size
    size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, ${size%x*}, ${size#*x}"

    local home
    home=$(mktemp -d)
    mkdir -p "$home/.config/glib-2.0/settings"
    printf '[org/gnome/desktop/interface]\nscaling-factor=uint32 %s\n' "$scale" \
        > "$home/.config/glib-2.0/settings/keyfile"

    # A fresh home also means no saved audio settings or window position from an earlier run.
    HOME="$home" GSETTINGS_BACKEND=keyfile "$app" &
    local app_pid=$!
    local window=""

    for _ in $(seq 1 100); do
        window=$(xwininfo -root -tree 2>/dev/null | awk '/"Stillwave"/ && /[0-9]+x[0-9]+/ { print $1; exit }')
        [ -n "$window" ] && break
        sleep 0.1
    done

    if [ -z "$window" ]; then
        kill "$app_pid" 2>/dev/null || true
        echo "the application's window did not appear" >&2
        return 1
    fi

    # Let the first paints (and the image decoding behind them) finish.
    sleep 2
    import -window "$window" "$target"
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    rm -rf "$home"
}
# Inside the virtual display this script runs itself again to take one photograph.
if [ "${2:-}" = "--inside" ]; then
    photograph "$3" "$4"
    exit
fi

for scale in 1 2; do
    dpi=$((96 * scale))
    xvfb-run -a -s "-screen 0 1920x1600x24 -dpi $dpi -noreset" \
        "$0" "$build_dir" --inside "$out/standalone-${scale}x.png" "$scale"
    echo "$out/standalone-${scale}x.png"
done
