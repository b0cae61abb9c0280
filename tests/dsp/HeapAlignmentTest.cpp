// Objects that hold SSE values are read with aligned instructions, so each must sit at its own
// alignment wherever it is made. 32-bit Windows' malloc gives 8 bytes where they need 16: a plain
// new there put every other unit at an address that its first processed block faulted on.

#include "dsp/AudioProcessorDuplicator.h"
#include "dsp/Float4.h"
#include "dsp/NR_Unit.h"
#include "dsp/OversampledDetector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Enough allocations that an allocator which gets the alignment right only by chance is caught.
constexpr int allocations = 200;

// Lanes without a constructor, so a misplaced one is reported before anything is written to it.
struct BareLanes
{
    std::array<Float4, 8> lanes;
};

// Otherwise the cases below would prove nothing about the lanes.
static_assert (alignof (Float4) >= 16 || ! STILLWAVE_FLOAT4_SSE, "SSE lanes are 16-byte values");
static_assert (alignof (NR_Unit) >= alignof (Float4) && alignof (OversampledDetector) >= alignof (Float4),
               "the unit and its detector hold lanes");

bool isAligned (const void* address, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t> (address) % alignment == 0;
}

template <typename T>
const void* addressOf (const std::unique_ptr<T>& object)
{
    return object.get();
}

template <typename T>
const void* addressOf (const std::vector<T>& objects)
{
    return objects.data();
}

// How many of `allocations` objects made by `make` (all kept alive at once, so that no block is
// handed out twice) are not aligned to alignof (T).
template <typename T, typename Make>
int misplacedOf (Make make)
{
    std::vector<decltype (make())> kept;
    int misplaced = 0;

    for (int i = 0; i < allocations; ++i)
    {
        kept.push_back (make());
        misplaced += isAligned (addressOf (kept.back()), alignof (T)) ? 0 : 1;
    }

    return misplaced;
}

struct AllocationCase
{
    std::string name;
    std::function<int()> countMisplaced;
};

TEST (HeapAlignment, EveryWayTheCodeMakesThemGivesAlignedObjects)
{
    const std::vector<AllocationCase> cases {
        { "a new-expression", [] { return misplacedOf<BareLanes> ([] { return std::unique_ptr<BareLanes> (new BareLanes); }); } },
        { "the standard allocator", [] { return misplacedOf<BareLanes> ([] { return std::vector<BareLanes> (1); }); } },
        { "a unit", [] { return misplacedOf<NR_Unit> ([] { return std::make_unique<NR_Unit>(); }); } },
        { "a detector", [] { return misplacedOf<OversampledDetector> ([] { return std::make_unique<OversampledDetector>(); }); } },
    };

    for (const auto& allocationCase : cases)
        EXPECT_EQ (allocationCase.countMisplaced(), 0) << allocationCase.name << ": objects misplaced of " << allocations;
}

TEST (HeapAlignment, TheChainsUnitsAreAligned)
{
    std::vector<std::unique_ptr<AudioProcessorDuplicator>> chains;
    int misplaced = 0;

    for (int i = 0; i < allocations / 2; ++i)
    {
        chains.push_back (std::make_unique<AudioProcessorDuplicator>());
        for (std::size_t unit = 0; unit < AudioProcessorDuplicator::numUnits; ++unit)
            misplaced += isAligned (&chains.back()->getUnit (unit), alignof (NR_Unit)) ? 0 : 1;
    }

    EXPECT_EQ (misplaced, 0) << "units misplaced of " << allocations;
}
} // namespace
