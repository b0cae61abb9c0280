#!/usr/bin/env bash
# Checks the Windows binaries of a cross build without running them:
#
#     scripts/check-windows-binaries.sh BUILD_DIR
#
# - the VST2 library exports the entry points hosts look for, VSTPluginMain and main;
# - the VST3 module exports GetPluginFactory, InitDll and ExitDll under those plain names (a
#   32-bit build would otherwise decorate them as GetPluginFactory@0 and hosts would not find them);
# - every binary, the standalone application included, imports only Windows' own libraries, so
#   nothing else has to be installed beside it (the compiler's runtime and the image, zlib and
#   SQLite libraries are linked in).
set -euo pipefail

build_dir="${1:?usage: $0 BUILD_DIR}"
artefacts="$build_dir/Stillwave_artefacts/Release"
objdump=x86_64-w64-mingw32-objdump

# Libraries every Windows installation has (compared without regard to case).
system_libraries=(
    advapi32.dll comctl32.dll comdlg32.dll d2d1.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll
    imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll opengl32.dll rpcrt4.dll setupapi.dll
    shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll wininet.dll winmm.dll ws2_32.dll
    wsock32.dll
)

failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

exports_of() {
    # The names in the export table, one a line.
    "$objdump" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -nE 's/^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+(.+)$/\1/p'
}

check_exports() {
    local binary="$1"
    shift
    local exported
    exported="$(exports_of "$binary")"
    local name
    for name in "$@"; do
        if ! grep -qx "$name" <<< "$exported"; then
            fail "$binary does not export $name (it exports: $(tr '\n' ' ' <<< "$exported"))"
        fi
    done
}

check_imports() {
    local binary="$1"
    local library
    for library in $("$objdump" -p "$binary" | sed -nE 's/^[[:space:]]*DLL Name: (.+)$/\1/p'); do
        if [[ " ${system_libraries[*]} " != *" ${library,,} "* ]]; then
            fail "$binary imports $library, which Windows does not provide"
        fi
    done
}

vst2="$artefacts/VST/Stillwave.dll"
vst3="$(find "$artefacts/VST3/Stillwave.vst3/Contents" -name Stillwave.vst3 -type f 2>/dev/null | head -n 1)"
standalone="$artefacts/Standalone/Stillwave.exe"

[ -f "$vst2" ] || fail "$vst2 is missing"
[ -n "$vst3" ] || fail "the VST3 module is missing from $artefacts/VST3/Stillwave.vst3"

if [ -f "$vst2" ]; then
    check_exports "$vst2" VSTPluginMain main
    check_imports "$vst2"
fi

if [ -n "$vst3" ]; then
    check_exports "$vst3" GetPluginFactory InitDll ExitDll
    check_imports "$vst3"
fi

if [ -f "$standalone" ]; then
    check_imports "$standalone"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi

echo "Windows binaries in $build_dir: entry points exported, only system libraries imported"
