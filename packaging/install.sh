#!/bin/sh
# Installs Stillwave from this folder (laid out as the Debian package lays out /usr): the plug-ins
# where hosts look for them, the standalone application and the renderer, the application's menu
# entry and icon, and the documents.
#
#   ./install.sh                  into your own folders: ~/.vst, ~/.vst3, ~/.lv2, ~/.local/bin
#                                 and ~/.local/share (menu entry, icon, documents)
#   ./install.sh --system         for every user, under /usr/local (as root, or with sudo)
#   ./install.sh --prefix DIR     for every user, under DIR (DIR/lib/lxvst, DIR/bin, ...)
#   ./install.sh --uninstall      removes what the same command would have installed
#   ./install.sh --from DIR       installs the files found in DIR instead of this folder
set -eu

from=$(cd "$(dirname "$0")" && pwd)
prefix=""
action=install

usage() {
    sed -n '2,12s/^# \{0,1\}//p' "$0"
}

while [ $# -gt 0 ]; do
    case "$1" in
        --system) prefix=/usr/local ;;
        --prefix) [ $# -ge 2 ] || { usage >&2; exit 2; }; prefix=$2; shift ;;
        --from) [ $# -ge 2 ] || { usage >&2; exit 2; }; from=$2; shift ;;
        --uninstall) action=uninstall ;;
        -h|--help) usage; exit 0 ;;
        *) echo "install.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
    shift
done

if [ -z "$prefix" ]; then
    : "${HOME:?install.sh: HOME is not set}"
    bin_dir=$HOME/.local/bin
    vst_dir=$HOME/.vst
    vst3_dir=$HOME/.vst3
    lv2_dir=$HOME/.lv2
    share_dir=${XDG_DATA_HOME:-$HOME/.local/share}
else
    bin_dir=$prefix/bin
    vst_dir=$prefix/lib/lxvst
    vst3_dir=$prefix/lib/vst3
    lv2_dir=$prefix/lib/lv2
    share_dir=$prefix/share
fi

icon_sizes="48 64 128 256"

# Menus and icon themes read caches where the desktop keeps them; refreshed when the tools exist.
refresh_desktop() {
    if command -v update-desktop-database > /dev/null 2>&1; then
        update-desktop-database -q "$share_dir/applications" 2> /dev/null || true
    fi
    if command -v gtk-update-icon-cache > /dev/null 2>&1 && [ -f "$share_dir/icons/hicolor/index.theme" ]; then
        gtk-update-icon-cache -q -t "$share_dir/icons/hicolor" 2> /dev/null || true
    fi
}

if [ "$action" = uninstall ]; then
    rm -f "$bin_dir/stillwave" "$bin_dir/stillwave-render" "$vst_dir/Stillwave.so" \
          "$share_dir/applications/stillwave.desktop"
    rm -rf "$vst3_dir/Stillwave.vst3" "$lv2_dir/Stillwave.lv2" "$share_dir/doc/stillwave"
    for size in $icon_sizes; do
        rm -f "$share_dir/icons/hicolor/${size}x${size}/apps/stillwave.png"
    done
    refresh_desktop
    echo "Stillwave removed (your presets in Documents/Orvane/Stillwave stay)."
    exit 0
fi

for file in bin/stillwave bin/stillwave-render lib/lxvst/Stillwave.so lib/vst3/Stillwave.vst3 lib/lv2/Stillwave.lv2 \
            share/applications/stillwave.desktop share/doc/stillwave; do
    if [ ! -e "$from/$file" ]; then
        echo "install.sh: $from/$file is missing; run this script from the unpacked archive" >&2
        exit 1
    fi
done

mkdir -p "$bin_dir" "$vst_dir" "$vst3_dir" "$lv2_dir" "$share_dir/applications" "$share_dir/doc"

install -m 755 "$from/bin/stillwave" "$from/bin/stillwave-render" "$bin_dir/"

# Earlier versions installed the application under the product's own name.
if [ -z "$prefix" ] && [ -f "$bin_dir/Stillwave" ]; then
    rm -f "$bin_dir/Stillwave"
fi
install -m 755 "$from/lib/lxvst/Stillwave.so" "$vst_dir/"

# Bundles are replaced whole, so nothing of an older version stays inside.
for bundle in "$vst3_dir/Stillwave.vst3" "$lv2_dir/Stillwave.lv2"; do
    rm -rf "$bundle"
done
cp -R "$from/lib/vst3/Stillwave.vst3" "$vst3_dir/"
cp -R "$from/lib/lv2/Stillwave.lv2" "$lv2_dir/"

# The menu entry names the application by its full path: ~/.local/bin is not on every desktop's
# search path.
sed "s|^Exec=.*|Exec=\"$bin_dir/stillwave\"|" "$from/share/applications/stillwave.desktop" \
    > "$share_dir/applications/stillwave.desktop"
chmod 644 "$share_dir/applications/stillwave.desktop"

for size in $icon_sizes; do
    icon=share/icons/hicolor/${size}x${size}/apps/stillwave.png
    if [ -f "$from/$icon" ]; then
        mkdir -p "$share_dir/icons/hicolor/${size}x${size}/apps"
        install -m 644 "$from/$icon" "$share_dir/icons/hicolor/${size}x${size}/apps/"
    fi
done

rm -rf "$share_dir/doc/stillwave"
cp -R "$from/share/doc/stillwave" "$share_dir/doc/"

refresh_desktop

echo "Stillwave installed:"
echo "  VST2 plug-in   $vst_dir/Stillwave.so"
echo "  VST3 plug-in   $vst3_dir/Stillwave.vst3"
echo "  LV2 plug-in    $lv2_dir/Stillwave.lv2"
echo "  application    $bin_dir/stillwave (and in the application menu)"
echo "  renderer       $bin_dir/stillwave-render"

case ":${PATH:-}:" in
    *":$bin_dir:"*) ;;
    *) echo "Note: $bin_dir is not on your PATH; start the renderer as $bin_dir/stillwave-render." ;;
esac
