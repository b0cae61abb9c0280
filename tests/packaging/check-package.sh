#!/usr/bin/env bash
# The packages as cpack makes them from a finished build: the .deb's control fields, file list
# and permissions read back with dpkg-deb, its programs working after stripping, and the tarball
# holding the same files, whose install.sh puts them in a user's folders, in a prefix, and takes
# them away again.
#   check-package.sh BUILD-FOLDER VERSION
set -euo pipefail

build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The files every package holds, under the prefix; the plug-in bundles' insides come from the build.
expected_files() {
    local prefix=$1 artefacts="$build/Stillwave_artefacts/Release"
    printf '%s\n' \
        "${prefix}bin/stillwave" "${prefix}bin/stillwave-render" "${prefix}lib/lxvst/Stillwave.so" \
        "${prefix}share/applications/stillwave.desktop" \
        "${prefix}share/doc/stillwave/README" "${prefix}share/doc/stillwave/copyright" "${prefix}share/doc/stillwave/LICENSE"
    for size in 48 64 128 256; do
        echo "${prefix}share/icons/hicolor/${size}x${size}/apps/stillwave.png"
    done
    (cd "$artefacts/VST3" && find Stillwave.vst3 -type f | sed "s|^|${prefix}lib/vst3/|")
    (cd "$artefacts/LV2" && find Stillwave.lv2 -type f | sed "s|^|${prefix}lib/lv2/|")
}

# The released package is compressed with xz, which takes most of the time here; the files and
# control fields, which this checks, are the same with gzip, several times faster.
echo "== Packaging with cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > "$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/out/stillwave_${version}_amd64.deb"
tarball="$work/out/stillwave-${version}-linux-x86_64.tar.gz"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"
[ -f "$tarball" ] || fail "no $(basename "$tarball"): $(ls "$work/out")"

# Control fields.
dpkg-deb --info "$deb" > "$work/info" || fail "dpkg-deb --info cannot read the package"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = stillwave ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project says $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
[ "$(echo "$description" | wc -l)" -ge 3 ] || fail "Description has no long text: $description"
depends=$(field Depends)
[ -n "$depends" ] || fail "Depends is empty"
# What dpkg-shlibdeps found in the binaries, and what the framework opens at run time.
for package in libc6 libstdc++6 libasound2 libfreetype6 libsqlite3-0 libsndfile1 libx11-6 fonts-dejavu-core; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

# The file list, exactly, and who owns what with which permissions.
dpkg-deb --contents "$deb" > "$work/contents" || fail "dpkg-deb --contents cannot read the package"
awk '$6 !~ /\/$/ { print $6 }' "$work/contents" | sed 's|^\./||' | sort > "$work/deb-files"
expected_files usr/ | sort > "$work/expected-files"
diff -u "$work/expected-files" "$work/deb-files" > "$work/diff" || { cat "$work/diff"; fail "the package's files differ from the expected list"; }
awk '$2 != "root/root" { print }' "$work/contents" > "$work/not-root"
[ ! -s "$work/not-root" ] || fail "files not owned by root: $(cat "$work/not-root")"
for program in usr/bin/stillwave usr/bin/stillwave-render; do
    grep -q -- "-rwxr-xr-x .* \./$program\$" "$work/contents" || fail "$program is not mode 755"
done
awk '$6 !~ /\/$/ && $6 ~ /\.(png|ttl|desktop)$|doc\/stillwave\// && $1 != "-rw-r--r--" { print }' "$work/contents" > "$work/not-644"
[ ! -s "$work/not-644" ] || fail "data files not mode 644: $(cat "$work/not-644")"

# What was packaged still works: the stripped renderer runs, the plug-ins keep their entry points,
# and the menu entry names the installed program and icon.
# (Outputs go through files: grep -q leaving a pipe early would fail the pipeline.)
exports() {
    nm -D --defined-only "$1" > "$work/symbols" && grep -q " $2\$" "$work/symbols"
}
runs_as_version() {
    "$1" --version > "$work/version" && grep -q "^stillwave-render $version " "$work/version"
}

dpkg-deb -x "$deb" "$work/root"
runs_as_version "$work/root/usr/bin/stillwave-render" || fail "the packaged renderer does not run"
exports "$work/root/usr/lib/lxvst/Stillwave.so" VSTPluginMain || fail "VST2 entry point lost"
exports "$work/root/usr/lib/vst3/Stillwave.vst3/Contents/x86_64-linux/Stillwave.so" GetPluginFactory || fail "VST3 entry point lost"
exports "$(echo "$work/root/usr/lib/lv2/Stillwave.lv2/"*.so)" lv2_descriptor || fail "LV2 entry point lost"
desktop="$work/root/usr/share/applications/stillwave.desktop"
grep -qx "Exec=stillwave" "$desktop" && grep -qx "Icon=stillwave" "$desktop" && grep -qx "Type=Application" "$desktop" \
    || fail "the menu entry does not start the application with its icon"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$desktop" || fail "the menu entry is not valid"
fi

# The tarball: the same files under one folder, with the installer and a README.
top=stillwave-${version}-linux-x86_64
tar -tzf "$tarball" | grep -v '/$' | sort > "$work/tar-files"
{ expected_files "$top/"; echo "$top/install.sh"; echo "$top/README"; } | sort > "$work/expected-tar-files"
diff -u "$work/expected-tar-files" "$work/tar-files" > "$work/diff" || { cat "$work/diff"; fail "the tarball's files differ from the package's"; }
tar -xzf "$tarball" -C "$work"

# Into a user's own folders, from a home with a space in its name.
home="$work/a home"
mkdir -p "$home"
HOME="$home" XDG_DATA_HOME= PATH="/usr/bin:/bin" sh "$work/$top/install.sh" > "$work/install.log" || { cat "$work/install.log"; fail "install.sh failed"; }
for file in .vst/Stillwave.so .vst3/Stillwave.vst3/Contents/x86_64-linux/Stillwave.so .lv2/Stillwave.lv2/manifest.ttl \
            .local/share/applications/stillwave.desktop .local/share/icons/hicolor/256x256/apps/stillwave.png \
            .local/share/doc/stillwave/README; do
    [ -s "$home/$file" ] || fail "install.sh did not put $file in the home folder"
done
for program in stillwave stillwave-render; do
    [ -x "$home/.local/bin/$program" ] || fail "install.sh did not put $program in ~/.local/bin"
done
grep -qx "Exec=\"$home/.local/bin/stillwave\"" "$home/.local/share/applications/stillwave.desktop" \
    || fail "the user's menu entry does not name the installed program: $(grep Exec "$home/.local/share/applications/stillwave.desktop")"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$home/.local/share/applications/stillwave.desktop" || fail "the user's menu entry is not valid"
fi
grep -q "not on your PATH" "$work/install.log" || fail "install.sh did not say that ~/.local/bin is not on the PATH"
runs_as_version "$home/.local/bin/stillwave-render" || fail "the installed renderer does not run"

HOME="$home" XDG_DATA_HOME= sh "$work/$top/install.sh" --uninstall > /dev/null || fail "install.sh --uninstall failed"
# The desktop's own caches, which install.sh refreshes, may stay.
left=$(cd "$home" && find . -type f ! -name mimeinfo.cache ! -name icon-theme.cache)
[ -z "$left" ] || fail "--uninstall left files behind: $left"

# Into a prefix, as --system does under /usr/local.
sh "$work/$top/install.sh" --prefix "$work/prefix" > /dev/null || fail "install.sh --prefix failed"
(cd "$work/prefix" && find . -type f ! -name mimeinfo.cache ! -name icon-theme.cache | sed 's|^\./||' | sort) > "$work/prefix-files"
expected_files "" | sort > "$work/expected-prefix-files"
diff -u "$work/expected-prefix-files" "$work/prefix-files" > "$work/diff" || { cat "$work/diff"; fail "install.sh --prefix laid the files out differently"; }

echo "Package stillwave_${version}_amd64.deb ($(stat -c %s "$deb") bytes with gzip), tarball $(basename "$tarball") ($(stat -c %s "$tarball") bytes)"
echo "Depends: $depends"
sed 's|^|  /|' "$work/deb-files"
