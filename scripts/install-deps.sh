#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing. Given
# package names, installs those instead (the opt-in checks' own tools).
set -euo pipefail

packages=(
    g++ cmake make pkg-config git ccache
    clang libclang-rt-14-dev
    juce-modules-source fst-dev lv2-dev libsqlite3-dev libexpat1-dev libjack-jackd2-dev libsndfile1-dev
    libgtest-dev libbenchmark-dev libmpfr-dev
    dpkg-dev file desktop-file-utils
    # The layout check: the version the sources' layout was made with.
    clang-format-19
    xvfb xauth libx11-dev libxtst-dev
    fonts-dejavu-core imagemagick x11-utils libglib2.0-bin gsettings-desktop-schemas
    # The player's sessions: a plain window manager and real input through the test extension.
    openbox libx11-dev libxtst-dev
    # The standalone application's tests run a JACK server of their own (dummy backend).
    jackd2
)

if [ $# -gt 0 ]; then
    packages=("$@")
fi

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
