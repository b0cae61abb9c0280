# 32-bit Windows (x86) with Debian's MinGW-w64 cross compiler:
#   cmake -B build-win32 --toolchain cmake/toolchains/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_PROCESSOR X86)
set(STILLWAVE_MINGW_TRIPLE i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake")
