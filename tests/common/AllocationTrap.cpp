/*
 * Replaces the global operator new and delete and, on glibc builds without sanitizers, malloc and
 * its relatives, so that each allocation and release is noted before it reaches the underlying
 * allocator. Noting counts only while a ScopedCount lives on the thread, that is while
 * countingDepth is above zero. In the loadedLibrariesOnly scope, calls whose return address lies
 * in the executable's own code are skipped. ScopedCount snapshots the thread's ever-growing
 * counters and reports differences, so nested counts each see their own span.
 */
#include "common/AllocationTrap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // The sanitizer runtimes own malloc, so under them only operator new and delete are replaced.
 #define STILLWAVE_TRAP_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define STILLWAVE_TRAP_MALLOC 0
 #endif
#endif

#ifndef STILLWAVE_TRAP_MALLOC
 #if defined(__GLIBC__)
  // The malloc wrappers forward to glibc's __libc_ entry points, so malloc is replaced only where
  // those exist.
  #define STILLWAVE_TRAP_MALLOC 1
 #else
  #define STILLWAVE_TRAP_MALLOC 0
 #endif
#endif

#ifdef _WIN32
 #include <malloc.h>
 #include <windows.h>

// The executable's image, as the loader mapped it; its own code lies inside.
extern "C" IMAGE_DOS_HEADER __ImageBase;
#else
// The executable's own code lies between these two, as the linker places them.
extern "C" const char __executable_start;
extern "C" const char etext;
#endif

namespace
{
    // Plain thread-locals of the executable: reading them allocates nothing, so the allocator
    // itself may touch them.
    thread_local int countingDepth = 0;
    // Holds the scope of the innermost live ScopedCount; each one restores its predecessor's value
    // when it ends.
    thread_local bool libraryAllocationsOnly = false;
    // These only ever grow, and ScopedCount reads differences, so they never need resetting
    // between tests.
    thread_local int64_t allocationCount = 0;
    thread_local int64_t releaseCount = 0;

    // STILLWAVE_TRAP_STOP=1 stops the process at the first counted allocation, so that a
    // debugger shows who made it.
    const bool stopAtCountedAllocation = std::getenv ("STILLWAVE_TRAP_STOP") != nullptr;

    // On Windows the test spans the whole mapped image, from its base to base plus SizeOfImage;
    // elsewhere it spans only the linker-bounded code.
    bool isInExecutable (const void* address) noexcept
    {
#ifdef _WIN32
        // Through an integer, not a pointer into the DOS header: the headers lie beyond that
        // object, which the compiler would otherwise take for an overrun.
        const auto image = reinterpret_cast<std::uintptr_t> (&__ImageBase);
        const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*> (image + static_cast<std::uintptr_t> (__ImageBase.e_lfanew));
        const auto code = reinterpret_cast<std::uintptr_t> (address);
        return code >= image && code < image + headers->OptionalHeader.SizeOfImage;
#else
        const auto* code = static_cast<const char*> (address);
        return code >= &__executable_start && code < &etext;
#endif
    }

    void noteAllocation (const void* caller) noexcept
    {
        // With a loadedLibrariesOnly count active, a malloc called from the test's own code
        // returns into the executable and is skipped, while the same call made from a dlopen'ed
        // plug-in is counted.
        if (countingDepth > 0 && ! (libraryAllocationsOnly && isInExecutable (caller)))
        {
            ++allocationCount;

            if (stopAtCountedAllocation)
                __builtin_trap();
        }
    }

    void noteRelease (const void* memory, const void* caller) noexcept
    {
        // Releasing null does nothing, so it is not counted; this keeps releases comparable with
        // allocations.
        if (countingDepth > 0 && memory != nullptr && ! (libraryAllocationsOnly && isInExecutable (caller)))
            ++releaseCount;
    }
}

#if STILLWAVE_TRAP_MALLOC
// glibc's own entry points, under the names it exports for exactly this kind of wrapper.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);

    void* malloc (size_t size)
    {
        // The return address points into whoever called malloc, which is the address
        // isInExecutable judges.
        noteAllocation (__builtin_return_address (0));
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        // A realloc counts as one allocation whatever it does; the release of the old block is not
        // noted separately.
        return __libc_realloc (memory, size);
    }

    void free (void* memory)
    {
        noteRelease (memory, __builtin_return_address (0));
        __libc_free (memory);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        // Forwards to the same glibc memalign entry point that memalign uses.
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation (__builtin_return_address (0));

        // The alignment must be a power of two and at least pointer-sized: 24 is rejected because
        // 24 & 23 is 16, not 0.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        *result = __libc_memalign (alignment, size);
        // A null block means ENOMEM only for a nonzero size; for size 0 a null result is a valid
        // answer.
        return *result == nullptr && size != 0 ? 12 : 0; // ENOMEM
    }

    void* valloc (size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_valloc (size);
    }

    void* pvalloc (size_t size)
    {
        noteAllocation (__builtin_return_address (0));
        return __libc_pvalloc (size);
    }
}

namespace
{
    // These bypass the malloc wrappers above, so an allocation through operator new is noted once,
    // by the operator, and not again by malloc.
    void* rawAllocate (size_t size) noexcept { return __libc_malloc (size); }
    void rawRelease (void* memory) noexcept { __libc_free (memory); }
    void* rawAllocateAligned (size_t size, size_t alignment) noexcept { return __libc_memalign (alignment, size); }
    void rawReleaseAligned (void* memory) noexcept { __libc_free (memory); }
}
#else
namespace
{
    void* rawAllocate (size_t size) noexcept { return std::malloc (size); }
    void rawRelease (void* memory) noexcept { std::free (memory); }

 #ifdef _WIN32
    // The Windows C runtime has no aligned_alloc; its aligned blocks have a release of their own.
    void* rawAllocateAligned (size_t size, size_t alignment) noexcept { return _aligned_malloc (size, alignment); }
    void rawReleaseAligned (void* memory) noexcept { _aligned_free (memory); }
 #else
    void* rawAllocateAligned (size_t size, size_t alignment) noexcept
    {
        // Rounds the size up to a multiple of the alignment, as aligned_alloc requires: size 10
        // with alignment 16 becomes (10 + 15) / 16 * 16 = 16.
        return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
    }

    void rawReleaseAligned (void* memory) noexcept { std::free (memory); }
 #endif
}
#endif

namespace
{
    // A zero-size request becomes one byte, so that operator new still returns a distinct,
    // non-null block.
    void* allocateOrThrow (size_t size, const void* caller)
    {
        noteAllocation (caller);

        if (void* memory = rawAllocate (size == 0 ? 1 : size))
            return memory;

        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (size_t size, std::align_val_t alignment, const void* caller)
    {
        noteAllocation (caller);

        if (void* memory = rawAllocateAligned (size == 0 ? 1 : size, static_cast<size_t> (alignment)))
            return memory;

        throw std::bad_alloc();
    }

    void* allocateOrNull (size_t size, const void* caller) noexcept
    {
        noteAllocation (caller);
        return rawAllocate (size == 0 ? 1 : size);
    }

    void release (void* memory, const void* caller) noexcept
    {
        noteRelease (memory, caller);
        rawRelease (memory);
    }

    void releaseAligned (void* memory, const void* caller) noexcept
    {
        noteRelease (memory, caller);
        rawReleaseAligned (memory);
    }
}

// Each operator passes its own return address, which lies in the code that used new, so the
// executable check judges the real caller rather than these helpers.
void* operator new (size_t size) { return allocateOrThrow (size, __builtin_return_address (0)); }
void* operator new[] (size_t size) { return allocateOrThrow (size, __builtin_return_address (0)); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size, __builtin_return_address (0)); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size, __builtin_return_address (0)); }
void* operator new (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, __builtin_return_address (0)); }
void* operator new[] (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment, __builtin_return_address (0)); }

void operator delete (void* memory) noexcept { release (memory, __builtin_return_address (0)); }
void operator delete[] (void* memory) noexcept { release (memory, __builtin_return_address (0)); }
void operator delete (void* memory, size_t) noexcept { release (memory, __builtin_return_address (0)); }
void operator delete[] (void* memory, size_t) noexcept { release (memory, __builtin_return_address (0)); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { release (memory, __builtin_return_address (0)); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { release (memory, __builtin_return_address (0)); }
// Blocks from the aligned new must go back through rawReleaseAligned, which is _aligned_free on
// Windows rather than free.
void operator delete (void* memory, std::align_val_t) noexcept { releaseAligned (memory, __builtin_return_address (0)); }
void operator delete[] (void* memory, std::align_val_t) noexcept { releaseAligned (memory, __builtin_return_address (0)); }
void operator delete (void* memory, size_t, std::align_val_t) noexcept { releaseAligned (memory, __builtin_return_address (0)); }
void operator delete[] (void* memory, size_t, std::align_val_t) noexcept { releaseAligned (memory, __builtin_return_address (0)); }

namespace AllocationTrap
{
    // Snapshots the thread's counters, so getAllocations reports only what came after this point,
    // including whatever nested counts also saw.
    ScopedCount::ScopedCount (Scope scope) noexcept
        : allocationsAtStart (allocationCount),
          releasesAtStart (releaseCount),
          previousLibrariesOnly (libraryAllocationsOnly)
    {
        ++countingDepth;
        // The newest scope rules while it lives. For example, an everything count opened inside a
        // loadedLibrariesOnly one also counts the executable's allocations until it ends.
        libraryAllocationsOnly = scope == Scope::loadedLibrariesOnly;
    }

    ScopedCount::~ScopedCount()
    {
        // Acts on the current thread's depth, so a ScopedCount must end on the thread that
        // constructed it.
        --countingDepth;
        libraryAllocationsOnly = previousLibrariesOnly;
    }

    int64_t ScopedCount::getAllocations() const noexcept { return allocationCount - allocationsAtStart; }
    int64_t ScopedCount::getReleases() const noexcept { return releaseCount - releasesAtStart; }

    // Reports whether malloc was wrapped in this build; without that, only operator new and delete
    // are counted.
    bool countsMalloc() noexcept { return STILLWAVE_TRAP_MALLOC != 0; }
}
