#!/usr/bin/env bash
# Cross-builds the static libraries the Windows build links and Windows does not provide:
# libpng, libjpeg-turbo (the framework's image decoders use the system's, as Debian builds it),
# the SQLite amalgamation (the preset store) and expat (the gate in front of the XML parser). zlib comes from Debian's libz-mingw-w64-dev.
#
#     scripts/build-windows-libs.sh x86_64-w64-mingw32|i686-w64-mingw32
#
# The sources are Debian's own source packages, fetched once through a private apt configuration
# made from this machine's own package sources (their type switched to deb-src), with state and
# cache folders of its own: the system's apt setup is neither read for state nor changed.
# Everything lands in build-windows-libs/ (or $STILLWAVE_WINDOWS_LIBS_ROOT); a finished prefix is
# reused until the sources or this script change.
set -euo pipefail

triple="${1:?usage: $0 x86_64-w64-mingw32|i686-w64-mingw32}"
case "$triple" in
    x86_64-w64-mingw32|i686-w64-mingw32) ;;
    *) echo "Unknown target: $triple" >&2; exit 2 ;;
esac

source_root="$(cd "$(dirname "$0")/.." && pwd)"
libs_root="${STILLWAVE_WINDOWS_LIBS_ROOT:-$source_root/build-windows-libs}"
prefix="$libs_root/$triple"
sources="$libs_root/sources"
toolchain="$source_root/cmake/toolchains/$triple.cmake"
jobs="$(nproc)"

mkdir -p "$libs_root"
# One run at a time: the x64 and x86 builds share the fetched sources.
exec 9>"$libs_root/.lock"
flock 9

# What a finished prefix was built from; any change rebuilds it.
recipe_id="$(sha256sum "$0" "$source_root/cmake/toolchains/MinGW.cmake" "$toolchain" | sha256sum | cut -c1-16)"

fetch_sources() {
    local apt_dir="$sources/apt"
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"

    # The machine's own package sources, wherever its apt configuration keeps them, as source
    # entries: one-line files get "deb-src" for "deb", deb822 files "Types: deb-src".
    local system_list system_parts
    eval "$(apt-config shell system_list Dir::Etc::sourcelist/f system_parts Dir::Etc::sourceparts/d)"
    : > "$apt_dir/sources.list"
    local file
    for file in "$system_list" "$system_parts"/*.list; do
        [ -f "$file" ] || continue
        sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" >> "$apt_dir/sources.list"
    done
    for file in "$system_parts"/*.sources; do
        [ -f "$file" ] || continue
        sed -E 's/^([Tt]ypes:).*/\1 deb-src/' "$file" > "$apt_dir/sources.list.d/$(basename "$file")"
    done

    local apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State=$apt_dir/state"
        -o "Dir::Cache=$apt_dir/cache"
        -o "Dir::State::status=/var/lib/dpkg/status"
        -o "Debug::NoLocking=1"
        -o "APT::Sandbox::User=root"
    )

    echo "Fetching the Debian source packages of libpng, libjpeg-turbo, SQLite and expat"
    # A source that publishes no source index only costs its own entry.
    apt-get "${apt_options[@]}" -q update || echo "Some package sources had no source index; going on" >&2

    local package version fetched
    for package in libpng1.6 libjpeg-turbo sqlite3 expat; do
        fetched=""
        # Newest first; a mirror that lists a version it no longer serves falls back to the next.
        for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
            rm -rf "$sources/$package"
            mkdir -p "$sources/$package"
            if (cd "$sources/$package" && apt-get "${apt_options[@]}" -q source "$package=$version" > fetch.log 2>&1); then
                fetched="$version"
                break
            fi
        done
        if [ -z "$fetched" ]; then
            echo "Could not fetch the source package $package" >&2
            cat "$sources/$package/fetch.log" >&2 || true
            exit 1
        fi
        echo "  $package $fetched"
        echo "$package $fetched" >> "$sources/versions.new"
    done

    mv "$sources/versions.new" "$sources/versions"
}

# The unpacked tree of one source package (apt-get source unpacks it with Debian's patches).
source_tree() {
    find "$sources/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Sources fetched before a package joined the list are fetched again, all together.
for package in libpng1.6 libjpeg-turbo sqlite3 expat; do
    if [ -f "$sources/versions" ] && ! grep -q "^$package " "$sources/versions"; then
        rm -f "$sources/versions"
    fi
done

if [ ! -f "$sources/versions" ]; then
    rm -f "$sources/versions.new"
    mkdir -p "$sources"
    fetch_sources
fi

stamp="$prefix/.built-from"
wanted="$(cat "$sources/versions") recipe $recipe_id"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    exit 0
fi

echo "Cross-building libpng, libjpeg-turbo, SQLite and expat for $triple into $prefix"
rm -rf "$prefix" "$libs_root/work-$triple"
work="$libs_root/work-$triple"
mkdir -p "$prefix/include" "$prefix/lib" "$work"

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake_cross=(
    -G "Unix Makefiles"
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DSTILLWAVE_WINDOWS_LIBS_DIR="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    "${launcher[@]}"
)

# libpng, static, against the static zlib of libz-mingw-w64-dev (its import library would tie the
# plug-in to a zlib1.dll).
png_source="$(source_tree libpng1.6)"
cmake -S "$png_source" -B "$work/libpng" "${cmake_cross[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triple/include" > "$work/libpng.log"
cmake --build "$work/libpng" --parallel "$jobs" --target png_static >> "$work/libpng.log"
cmake --install "$work/libpng" >> "$work/libpng.log"

# libjpeg-turbo, static, with the libjpeg 6b interface Debian ships and without the assembler
# paths (no nasm needed; decoding a few images is not where the time goes).
jpeg_source="$(source_tree libjpeg-turbo)"
cmake -S "$jpeg_source" -B "$work/libjpeg" "${cmake_cross[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF > "$work/libjpeg.log"
cmake --build "$work/libjpeg" --parallel "$jobs" --target jpeg-static >> "$work/libjpeg.log"
cp "$work/libjpeg/libjpeg.a" "$prefix/lib/"
cp "$work/libjpeg/jconfig.h" "$jpeg_source"/{jpeglib.h,jmorecfg.h,jerror.h} "$prefix/include/"
# The framework's decoder defines JPEG_INTERNALS, which makes jpeglib.h include jpegint.h.
cp "$jpeg_source/jpegint.h" "$prefix/include/"
# The framework includes jpeglib.h inside a namespace of its own and then names that namespace's
# "boolean"; the Windows jconfig.h skips the typedef once the system headers have declared theirs
# (rpcndr.h), which leaves the namespace without one. Both are unsigned char, so always declare it.
perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif/$1/ or die "jconfig.h: the conditional boolean typedef was not found\n"' \
    "$prefix/include/jconfig.h"

# SQLite: the amalgamation is generated from the full source tree with the native compiler and
# tclsh (once, shared by both targets), then compiled for the target, thread-safe.
sqlite_source="$(source_tree sqlite3)"
amalgamation="$sources/sqlite-amalgamation"
if [ ! -f "$amalgamation/sqlite3.c" ]; then
    rm -rf "$sources/sqlite-native"
    mkdir -p "$sources/sqlite-native" "$amalgamation"
    (cd "$sources/sqlite-native" && "$sqlite_source/configure" --disable-tcl > configure.log && make sqlite3.c > make.log)
    cp "$sources/sqlite-native"/{sqlite3.c,sqlite3.h,sqlite3ext.h} "$amalgamation/"
fi
sqlite_compiler=("$triple-gcc-posix")
if command -v ccache > /dev/null; then
    sqlite_compiler=(ccache "$triple-gcc-posix")
fi
"${sqlite_compiler[@]}" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
    -c "$amalgamation/sqlite3.c" -o "$work/sqlite3.o"
"$triple-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$amalgamation"/{sqlite3.h,sqlite3ext.h} "$prefix/include/"

# expat, static, with its own CMake build; its config files let the plug-in's build find it as on Linux.
expat_source="$(source_tree expat)"
expat_cmake_dir="$expat_source"
if [ -f "$expat_source/expat/CMakeLists.txt" ]; then
    expat_cmake_dir="$expat_source/expat"
fi
cmake -S "$expat_cmake_dir" -B "$work/expat" "${cmake_cross[@]}" \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_MSVC_STATIC_CRT=OFF > "$work/expat.log"
# Debian's security fixes test "#if XML_DTD == 1", as its own (autotools) build defines it; the
# CMake build's configuration header defines it empty. Same features, the value the code expects.
sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$work/expat/expat_config.h"
grep -q '^#define XML_DTD 1$' "$work/expat/expat_config.h"
cmake --build "$work/expat" --parallel "$jobs" >> "$work/expat.log"
cmake --install "$work/expat" >> "$work/expat.log"

rm -rf "$work"
echo "$wanted" > "$stamp"
echo "Cross-built libraries ready in $prefix"
