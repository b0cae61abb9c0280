#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its Wine tests need, through
# install-deps.sh (only those missing): the posix-thread MinGW-w64 compilers for x64 and x86, zlib
# for them, 64-bit Wine, and what scripts/build-windows-libs.sh needs to fetch and build libpng,
# libjpeg-turbo and SQLite from Debian's source packages (dpkg-dev unpacks them, tclsh generates
# SQLite's amalgamation).
#
# 32-bit Wine (wine32:i386) is not among them: scripts/test-windows.sh --x86 installs it on request.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
    wine wine64
    dpkg-dev tcl googletest
    xvfb xauth imagemagick
)

exec "$(dirname "$0")/install-deps.sh" "${packages[@]}"
