# The Windows build, cross-compiled on Debian with MinGW-w64 (cmake/toolchains/*.cmake; driven by
# scripts/build-windows.sh). Included from the top-level file before anything is found or built.
#
# What differs from the Linux build lives here: the build machine's own tools (the factory
# database generator, the Linux reference renders for the cross-platform audio test) come from a
# native build folder, test programs run through Wine, GoogleTest is compiled for the target from
# Debian's sources, and the libraries the framework takes from the system are the static ones
# scripts/build-windows-libs.sh cross-builds.
if(NOT CMAKE_CROSSCOMPILING OR NOT MINGW)
    message(FATAL_ERROR "The Windows build is cross-compiled with MinGW-w64: "
                        "configure with --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake (or i686-w64-mingw32.cmake)")
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(STILLWAVE_WINDOWS_ARCHITECTURE x64)
else()
    set(STILLWAVE_WINDOWS_ARCHITECTURE x86)

    # 32-bit Windows' malloc aligns to 8 bytes, so the compiler must send every type aligned beyond
    # that (the DSP's SSE lanes) to the aligned operator new, as the toolchain's -faligned-new=8
    # does; flags that lost it would build a plug-in that faults on its first block.
    include(CheckCXXSourceCompiles)
    check_cxx_source_compiles([[
static_assert (__STDCPP_DEFAULT_NEW_ALIGNMENT__ <= 8, "plain new is trusted beyond malloc");
int main() { return 0; }
]] STILLWAVE_NEW_ALIGNMENT_MATCHES_MALLOC)
    if(NOT STILLWAVE_NEW_ALIGNMENT_MATCHES_MALLOC)
        message(FATAL_ERROR "32-bit Windows needs -faligned-new=8 (cmake/toolchains/i686-w64-mingw32.cmake): "
                            "its malloc aligns to 8 bytes only")
    endif()
endif()

# Static libraries only (libz.a, not the import library of a zlib1.dll beside it), so the plug-in
# imports nothing but Windows' own DLLs. The system's import libraries are .a files too.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The native build that made the build-time tools; its export file names them as imported targets.
set(STILLWAVE_NATIVE_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "Native (Linux) build folder whose tools the cross build runs")
set(stillwave_native_tools "${STILLWAVE_NATIVE_BUILD_DIR}/StillwaveNativeTools.cmake")

if(NOT EXISTS "${stillwave_native_tools}")
    message(FATAL_ERROR "The cross build runs tools of a native build, and ${stillwave_native_tools} is missing: "
                        "build the native tools first (scripts/build-windows.sh does) or set STILLWAVE_NATIVE_BUILD_DIR")
endif()

include("${stillwave_native_tools}")

# Test programs run through Wine, in a prefix of this build folder's own.
set(STILLWAVE_WINE_DIR "${CMAKE_BINARY_DIR}/wine")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh;${STILLWAVE_WINE_DIR}")

# Wine reports a crash on standard error, and that fails the test whatever exit code reaches ctest.
set(STILLWAVE_CRASH_CHECK FAIL_REGULAR_EXPRESSION "wine:.Unhandled")

# The tools above run on this machine as they are, not through Wine.
foreach(native_tool stillwave-factorydb stillwave-linux-renders)
    if(TARGET ${native_tool})
        set_target_properties(${native_tool} PROPERTIES CROSSCOMPILING_EMULATOR "")
    endif()
endforeach()

# Listing a test program's cases means running it; that waits until ctest runs, where Wine is set
# up, instead of running every program through Wine while building (and the 32-bit ones could not
# run at all without a 32-bit Wine).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# GoogleTest for the target, from the sources Debian's googletest package ships.
if(STILLWAVE_BUILD_TESTS AND NOT TARGET GTest::gtest)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    # Its project defines GTest::gtest and GTest::gtest_main, the names the tests link.
endif()

# The image decoders and zlib that Debian's framework takes from the system, which on Linux its
# CMake support links through pkg-config and on Windows leaves to us.
function(stillwave_link_windows_image_libraries target)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(${target} PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endfunction()

# What the plug-in's targets need on Windows beyond the shared setup in Plugin.cmake.
function(stillwave_adapt_windows_plugin target)
    stillwave_link_windows_image_libraries(${target})

    # Hosts look for the VST2 entry point under two names, VSTPluginMain and the older main. The
    # framework's client exports main only when built with Microsoft's compiler for 32 bits, so
    # the library's export table is given both here (a C++ function cannot be called main).
    set(exports "${CMAKE_CURRENT_BINARY_DIR}/windows/Vst2Exports.def")
    file(CONFIGURE OUTPUT "${exports}" CONTENT "EXPORTS
    VSTPluginMain
    main = VSTPluginMain
")
    target_sources(${target}_VST PRIVATE "${exports}")

    # The library's version resource, which Explorer and hosts' plug-in managers show. The
    # framework writes one for the standalone application only; the plug-ins get the same.
    set(version_resource "${CMAKE_CURRENT_BINARY_DIR}/windows/PluginVersion.rc")
    set(version_numbers "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    file(CONFIGURE OUTPUT "${version_resource}" @ONLY CONTENT [[
#pragma code_page(65001)
#include <windows.h>

VS_VERSION_INFO VERSIONINFO
FILEVERSION @version_numbers@
PRODUCTVERSION @version_numbers@
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "CompanyName", "Orvane Audio\0"
      VALUE "FileDescription", "Stillwave\0"
      VALUE "FileVersion", "@PROJECT_VERSION@\0"
      VALUE "ProductName", "Stillwave\0"
      VALUE "ProductVersion", "@PROJECT_VERSION@\0"
    END
  END

  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
]])
    target_sources(${target}_VST PRIVATE "${version_resource}")
    target_sources(${target}_VST3 PRIVATE "${version_resource}")

    if(STILLWAVE_WINDOWS_ARCHITECTURE STREQUAL "x86")
        stillwave_adapt_32_bit_windows_plugin(${target})
    endif()

    # What users install carries no symbol tables (a Release build has no debug information to
    # keep anyway): a third of the size.
    foreach(format VST VST3 Standalone)
        if(TARGET ${target}_${format})
            target_link_options(${target}_${format} PRIVATE $<$<CONFIG:Release>:-s>)
        endif()
    endforeach()
endfunction()

# 32-bit MinGW only.
function(stillwave_adapt_32_bit_windows_plugin target)
    # The framework's accessibility code, compiled in its GUI module's one source file, meets two
    # quirks of this target. Its own __uuidof stands in for the compiler's and takes a type, while
    # MinGW's IID_PPV_ARGS hands it an expression: a header forced in ahead of everything else
    # sets up the system headers exactly as the framework does (so their later inclusion changes
    # nothing) and redefines IID_PPV_ARGS to name the pointed-to type. Its interface ids are
    # declared as template specialisations outside their namespace, which -fpermissive accepts.
    set(forced_header "${CMAKE_CURRENT_BINARY_DIR}/windows/Win32ComInterfaceIds.h")
    file(CONFIGURE OUTPUT "${forced_header}" CONTENT [[
#pragma once
// The framework's own Windows header set-up (juce_BasicNativeHeaders.h), repeated verbatim so that
// its later inclusion defines nothing differently.
#define NOMINMAX
#define _WINSOCK_DEPRECATED_NO_WARNINGS 1
#define STRICT 1
#define WIN32_LEAN_AND_MEAN 1
#ifndef _WIN32_WINNT
 #define _WIN32_WINNT 0x0600
#endif
#define _UNICODE 1
#define UNICODE 1
#ifndef _WIN32_IE
 #define _WIN32_IE 0x0501
#endif
#include <windows.h>
#include <objbase.h>
#include <type_traits>
// The C++ library gave it another value on the way; the framework defines it afresh.
#undef NOMINMAX
#undef IID_PPV_ARGS
#define IID_PPV_ARGS(pointer) \
    __uuidof (std::remove_pointer_t<std::remove_pointer_t<decltype (pointer)>>), reinterpret_cast<void**> (pointer)

// The framework's __uuidof answers an empty id for every interface it was not told about, and then
// asks Windows for that: the display adapters' factory (DXGI) comes back null and the first editor
// window dereferences it, while the text factories (Direct2D, DirectWrite) come back null and the
// text is drawn another way than on x64. The system headers know their ids; the framework is told.
#include <dxgi.h>
#include <d2d1.h>
#include <dwrite.h>
namespace juce
{
template <typename Type>
struct UUIDGetter;
#define STILLWAVE_SYSTEM_UUID(name) \
    template <> \
    struct UUIDGetter<::name> \
    { \
        static CLSID get() { return __mingw_uuidof<::name>(); } \
    };
STILLWAVE_SYSTEM_UUID (IDXGIFactory)
STILLWAVE_SYSTEM_UUID (ID2D1Factory)
STILLWAVE_SYSTEM_UUID (IDWriteFactory)
STILLWAVE_SYSTEM_UUID (IDWritePixelSnapping)
#undef STILLWAVE_SYSTEM_UUID
} // namespace juce
]])
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp"
        DIRECTORY "${PROJECT_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "-fpermissive;-include;${forced_header}")
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
        DIRECTORY "${PROJECT_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "-include;${forced_header}")

    # The VST3 entry points are __stdcall here, which MinGW exports decorated (GetPluginFactory@0);
    # hosts look them up by their plain names.
    target_link_options(${target}_VST3 PRIVATE -Wl,--kill-at)
endfunction()
