#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its Wine tests need, only when one is
# missing: the posix-thread MinGW-w64 compilers for x64 and x86, zlib for them, 64-bit Wine, and
# what scripts/build-windows-libs.sh needs to fetch and build libpng, libjpeg-turbo and SQLite
# from Debian's source packages (dpkg-dev unpacks them, tclsh generates SQLite's amalgamation).
#
# 32-bit Wine (wine32:i386) is not among them: scripts/test-windows.sh --x86 installs it on request.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
    wine wine64
    dpkg-dev tcl googletest
    xvfb xauth imagemagick
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another installation may hold the package lock for a while; wait for it rather than fail.
apt_options=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -q
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -q --no-install-recommends "${missing[@]}"
