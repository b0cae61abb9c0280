#!/usr/bin/env bash
# The Windows installer under Wine, as a studio deploys it, in a Wine prefix of its own (a machine
# with nothing installed):
#
#     check-windows-installer.sh SOURCE_DIR BUILD_DIR ARCH VERSION INSTALLER HOST_TESTS FACTORY_DATABASE \
#                                VST2 VST3_BUNDLE [STANDALONE]
#
# A silent installation puts every file where it belongs, byte for byte the build's own, and
# registers the uninstaller; a second one with /D= moves the VST2 library to another folder; the
# installed library, loaded by the VST2 host tests, renders bit for bit what the Linux build
# renders; the registered quiet uninstaller then removes every installed file and the entry, and
# leaves the user's Presets.db in Documents as it was.
set -euo pipefail

source_dir="$1" build_dir="$2" arch="$3" version="$4" installer="$5" host_tests="$6" factory_database="$7"
vst2="$8" vst3_bundle="$9" standalone="${10:-}"

wine_dir="$build_dir/wine-installer"
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# A run that stopped half-way left things installed: start again from a fresh prefix.
if [ -f "$wine_dir/.installed" ]; then
    rm -rf "$wine_dir/prefix" "$wine_dir/.installed"
fi

run() {
    "$source_dir/scripts/wine-run.sh" "$wine_dir" "$@"
}

run --prepare
export WINEPREFIX="$wine_dir/prefix"
export WINEDEBUG=-all
# No menu entries or file associations on the machine running the tests.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine's server and services started here, with their output going nowhere, so that they do not
# keep ctest's pipes open after the last program (as scripts/wine-ctest.sh does for the test prefix).
wineserver -f -p > /dev/null 2>&1 &
server=$!
trap 'wineserver -k 2> /dev/null || true; wait "$server" 2> /dev/null || true' EXIT
run cmd /c exit < /dev/null > /dev/null 2>&1

drive_c="$WINEPREFIX/drive_c"
if [ "$arch" = x64 ]; then
    program_files="Program Files"
    registry_view=/reg:64
else
    # A 32-bit program's Program Files on 64-bit Windows.
    program_files="Program Files (x86)"
    [ -d "$drive_c/$program_files" ] || program_files="Program Files"
    registry_view=/reg:32
fi
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane Stillwave $arch"
default_vst2="$drive_c/$program_files/VSTPlugins"
chosen_vst2="$drive_c/Studio Plug-ins/VST2"
chosen_vst2_windows='C:\Studio Plug-ins\VST2'
program_folder="$drive_c/$program_files/Orvane/Stillwave"
vst3_folder="$drive_c/$program_files/Common Files/VST3"
start_menu_entry="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Stillwave.lnk"

# Every file and folder where an installer could put something.
snapshot() {
    local folder
    for folder in "Program Files" "Program Files (x86)" ProgramData "Studio Plug-ins"; do
        if [ -d "$drive_c/$folder" ]; then
            (cd "$drive_c" && find "$folder")
        fi
    done | sort
}

same_file() {
    if [ ! -f "$2" ]; then
        fail "$2 was not installed"
    elif ! cmp -s "$1" "$2"; then
        fail "$2 differs from the build's $1"
    fi
}

# One value of the uninstaller's entry in the installed programs list (empty without the entry).
registry_value() {
    { run reg query "$uninstall_key" /v "$1" "$registry_view" 2> /dev/null || true; } | tr -d '\r' \
        | sed -nE "s/^[[:space:]]+$1[[:space:]]+REG_[A-Z_]+[[:space:]]+(.*)$/\1/p"
}

# The installer with a command line as typed at the Windows prompt: /D= takes the rest of the line,
# spaces included and without quotes, which only the command interpreter passes on as it is.
install() {
    local installer_windows
    installer_windows="$(run winepath -w "$installer" | tr -d '\r')"
    run cmd /c "$installer_windows $*"
}

# The studio's own folder, where the chosen VST2 folder is made.
mkdir -p "$(dirname "$chosen_vst2")"
before="$(snapshot)"
touch "$wine_dir/.installed"

echo "== Silent installation into the default folders"
install /S || fail "the silent installation exited with $?"

same_file "$vst2" "$default_vst2/Stillwave.dll"
if ! diff -r "$vst3_bundle" "$vst3_folder/Stillwave.vst3" > /dev/null 2>&1; then
    fail "the VST3 bundle in $vst3_folder differs from the build's $vst3_bundle"
fi
same_file "$source_dir/LICENSE" "$program_folder/LICENSE.txt"
[ -f "$program_folder/Uninstall.exe" ] || fail "no uninstaller in $program_folder"
if [ -n "$standalone" ]; then
    same_file "$standalone" "$program_folder/Stillwave.exe"
    [ -f "$start_menu_entry" ] || fail "no Start-menu entry $start_menu_entry"
fi

expected_name="Stillwave ($([ "$arch" = x64 ] && echo 64 || echo 32)-bit)"
[ "$(registry_value DisplayName)" = "$expected_name" ] || fail "the installed programs list names it '$(registry_value DisplayName)'"
[ "$(registry_value DisplayVersion)" = "$version" ] || fail "the installed programs list gives version '$(registry_value DisplayVersion)'"
[ "$(registry_value Publisher)" = "Orvane Audio" ] || fail "the installed programs list gives publisher '$(registry_value Publisher)'"
icon="$(registry_value DisplayIcon)"
icon_file="$(run winepath -u "${icon%,0}" 2> /dev/null || true)"
[ -n "$icon" ] && [ -f "$icon_file" ] || fail "the installed programs list's icon '$icon' is not a file"

echo "== Silent installation again, with the VST2 folder chosen by /D="
install /S "/D=$chosen_vst2_windows" || fail "the silent installation with /D= exited with $?"
same_file "$vst2" "$chosen_vst2/Stillwave.dll"
[ ! -e "$default_vst2" ] || fail "the VST2 folder of the first installation is still there: $(ls -A "$default_vst2")"

echo "== The installed VST2 library in the test host, against the Linux build's renders"
log="$wine_dir/host-tests.log"
if ! STILLWAVE_VST2_PLUGIN="$chosen_vst2_windows\\Stillwave.dll" run "$host_tests" --gtest_filter='Vst2CrossPlatform.*' > "$log" 2>&1; then
    cat "$log" >&2
    fail "the installed library does not render as the Linux build does"
elif ! grep -qF "the plug-in at $chosen_vst2_windows\\Stillwave.dll" "$log" || ! grep -q '^\[  PASSED  \] 1 test' "$log"; then
    cat "$log" >&2
    fail "the host tests did not render through the installed library"
fi

echo "== The registered quiet uninstaller"
# The presets of someone who used the plug-in: the factory database as the first start seeds it.
documents="$(find "$drive_c/users" -mindepth 2 -maxdepth 2 -name Documents ! -path '*/Public/*' | head -n 1)"
presets="$documents/Orvane/Stillwave/Presets/Presets.db"
mkdir -p "$(dirname "$presets")"
cp "$factory_database" "$presets"
presets_sum="$(sha256sum < "$presets")"

uninstaller="$(registry_value QuietUninstallString)"
uninstaller_path="${uninstaller#\"}"
uninstaller_path="${uninstaller_path%%\"*}"
[ -n "$uninstaller_path" ] || fail "no quiet uninstaller is registered"
run "$uninstaller_path" /S || fail "the uninstaller exited with $?"
# The uninstaller runs from a copy of itself in the temporary folder, so that it can remove the
# original: wait (a minute at most) until that copy has finished with the entry.
for _ in $(seq 1 60); do
    if [ -z "$(registry_value DisplayName)" ] && [ ! -e "$program_folder/Uninstall.exe" ]; then
        break
    fi
    sleep 1
done

[ -z "$(registry_value DisplayName)" ] || fail "the installed programs list still has the entry"
after="$(snapshot)"
if [ "$before" != "$after" ]; then
    fail "the uninstaller left behind: $(diff <(echo "$before") <(echo "$after") | sed -n 's/^> //p' | tr '\n' ' ')"
fi
if [ ! -f "$presets" ] || [ "$(sha256sum < "$presets")" != "$presets_sum" ]; then
    fail "the uninstaller removed or changed $presets"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
rm -f "$wine_dir/.installed"
echo "The $arch installer installs, works and uninstalls under Wine"
