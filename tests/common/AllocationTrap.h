#pragma once

#include <cstdint>

/** Counts the heap allocations and releases made by one thread.

    The test executables that link this define the global operator new and delete, and, outside
    the sanitizer builds (whose runtimes own malloc), malloc, calloc, realloc, free and the
    aligned allocators. They export them (the executable is linked with ENABLE_EXPORTS), so a
    plug-in library loaded with dlopen binds to them too and its own allocations are counted.
*/
namespace AllocationTrap
{
    enum class Scope
    {
        everything,
        /** Leaves out what the executable's own code asks for directly (a test host's own
            buffers), so that what is counted is what the loaded plug-in and the libraries do. */
        loadedLibrariesOnly
    };

    /** While alive, counts what the constructing thread allocates and releases. */
    class ScopedCount
    {
    public:
        explicit ScopedCount (Scope scope = Scope::everything) noexcept;
        ~ScopedCount();

        ScopedCount (const ScopedCount&) = delete;
        ScopedCount& operator= (const ScopedCount&) = delete;

        int64_t getAllocations() const noexcept;
        int64_t getReleases() const noexcept;

    private:
        int64_t allocationsAtStart;
        int64_t releasesAtStart;
        bool previousLibrariesOnly;
    };

    /** Whether malloc and its relatives are counted as well as operator new and delete. */
    bool countsMalloc() noexcept;
}
