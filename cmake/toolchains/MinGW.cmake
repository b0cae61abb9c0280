# Shared part of the Windows cross toolchains (x86_64-w64-mingw32.cmake, i686-w64-mingw32.cmake),
# which set STILLWAVE_MINGW_TRIPLE and include this file. Debian's posix-thread MinGW-w64
# compilers, the target's own libraries from the compiler's sysroot and from the folder that
# scripts/build-windows-libs.sh fills, and every binary linked statically against the compiler's
# runtime (libgcc, libstdc++, winpthread) so that it imports only Windows' own libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

set(CMAKE_C_COMPILER "${STILLWAVE_MINGW_TRIPLE}-gcc-posix")
set(CMAKE_CXX_COMPILER "${STILLWAVE_MINGW_TRIPLE}-g++-posix")
set(CMAKE_RC_COMPILER "${STILLWAVE_MINGW_TRIPLE}-windres")
set(CMAKE_AR "/usr/bin/${STILLWAVE_MINGW_TRIPLE}-ar" CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB "/usr/bin/${STILLWAVE_MINGW_TRIPLE}-ranlib" CACHE FILEPATH "Archive indexer")

# The cross-built libraries live in the source tree's build-windows-libs folder unless a build
# names another (the scripts pass the same folder to the libraries' own builds).
get_filename_component(stillwave_source_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(STILLWAVE_WINDOWS_LIBS_DIR "${stillwave_source_root}/build-windows-libs/${STILLWAVE_MINGW_TRIPLE}"
    CACHE PATH "Prefix of the cross-built static libraries (libpng, libjpeg-turbo, SQLite)")

# The framework's CMake package belongs to the build machine (its juceaide runs natively) and
# lies in Debian's multiarch folder, which find_package does not search for a Windows target.
# (A search that failed once leaves JUCE_DIR-NOTFOUND behind, which is replaced too.)
if(NOT JUCE_DIR)
    execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
        OUTPUT_VARIABLE stillwave_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(JUCE_DIR "/usr/lib/${stillwave_build_multiarch}/cmake/JUCE-7.0.5" CACHE PATH "The framework's CMake package" FORCE)
endif()

# Headers and libraries come only from the target's roots; programs run on this machine.
set(CMAKE_FIND_ROOT_PATH "/usr/${STILLWAVE_MINGW_TRIPLE}" "${STILLWAVE_WINDOWS_LIBS_DIR}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime is linked in, so nothing beside the plug-in has to be installed.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()

