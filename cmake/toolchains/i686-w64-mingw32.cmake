# 32-bit Windows (x86) with Debian's MinGW-w64 cross compiler:
#   cmake -B build-win32 --toolchain cmake/toolchains/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_PROCESSOR X86)
set(STILLWAVE_MINGW_TRIPLE i686-w64-mingw32)

# SSE2 is the instruction baseline, as on x64 (every x86 processor a 32-bit host still runs on
# has it): the framework flushes denormals through the SSE control register only when SSE is
# there, and without that flushing the audio would differ from the 64-bit build's. 32-bit
# Windows callers (hosts built with other compilers) only keep the stack 4-byte aligned, so the
# compiler realigns it wherever SSE values are spilled.
#
# The heap is the same story: 32-bit Windows' malloc, which a plain operator new calls, aligns to
# 8 bytes, while the compiler takes 16 for granted (__STDCPP_DEFAULT_NEW_ALIGNMENT__) and so hands
# an object holding SSE values to plain new and then reads its members with aligned instructions.
# -faligned-new=8 sends every type aligned beyond 8 bytes to the aligned operator new
# (_aligned_malloc) instead, in our code, the framework's and the test libraries' alike, and
# -Waligned-new=all reports a class whose own operator new would bypass that.
set(CMAKE_C_FLAGS_INIT "-msse2 -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mincoming-stack-boundary=2 -faligned-new=8 -Waligned-new=all")

include("${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake")
