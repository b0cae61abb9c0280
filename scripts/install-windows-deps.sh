#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its Wine tests need, through
# install-deps.sh (only those missing): the posix-thread MinGW-w64 compilers for x64 and x86, zlib
# for them, 64-bit and 32-bit Wine, NSIS for the installers, and what
# scripts/build-windows-libs.sh needs to fetch and build libpng, libjpeg-turbo and SQLite from
# Debian's source packages (dpkg-dev unpacks them, tclsh generates SQLite's amalgamation).
#
# 32-bit Wine (wine32:i386) needs dpkg's i386 architecture, which is added here when missing: the
# first time, apt then installs the 32-bit libraries Wine runs on (about 60 packages on Debian 12).
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
    wine wine64 wine32:i386
    # The 32-bit OpenGL libraries through which 32-bit Wine offers DXGI, which the framework's
    # windows ask for.
    libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386
    nsis
    dpkg-dev tcl googletest
    xvfb xauth imagemagick
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture to dpkg for 32-bit Wine"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

exec "$(dirname "$0")/install-deps.sh" "${packages[@]}"
