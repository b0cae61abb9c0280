// Automation as VST2 hosts send it, from the audio thread between blocks: the loaded library
// allocates nothing there. The trap's allocator is what the library binds to, which the first
// test shows on a request that does allocate.

#include "Vst2Effect.h"
#include "Vst2Library.h"

#include "common/AllocationTrap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
    constexpr int blockSize = 256;
}

TEST (Vst2RealTime, TheTrapSeesAllocationsMadeInsideTheLoadedLibrary)
{
    Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    void* chunk = nullptr;
    int64_t allocations = 0;

    {
        // The client builds the state chunk in memory of its own.
        const AllocationTrap::ScopedCount count;
        effect.dispatch (Vst2::effGetChunk, 0, 0, &chunk);
        allocations = count.getAllocations();
    }

    ASSERT_NE (chunk, nullptr);
    EXPECT_GT (allocations, 0);
}

TEST (Vst2RealTime, AutomationFromTheAudioThreadAllocatesNothing)
{
    Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    effect.start (48000.0f, blockSize);

    int64_t allocations = 0;
    int64_t releases = 0;

    std::thread audio ([&] {
        std::array<std::vector<float>, 2> in, out;

        for (auto& channel : in)
            channel.assign (blockSize, 0.01f);
        for (auto& channel : out)
            channel.assign (blockSize, 0.0f);

        float* inputs[] = { in[0].data(), in[1].data() };
        float* outputs[] = { out[0].data(), out[1].data() };
        auto* descriptor = const_cast<Vst2::AEffect*> (&effect.descriptor());

        // The framework's client keeps a per-thread flag around each host change, whose holder
        // it allocates the first time a thread sets a parameter: once in the audio thread's life.
        effect.setParameter (0, 0.4f);

        for (int block = 0; block < 400; ++block)
        {
            const AllocationTrap::ScopedCount count;
            effect.setParameter (0, static_cast<float> (block % 100) / 100.0f);
            effect.setParameter (1, (block / 3) % 2 == 0 ? 1.0f : 0.0f);
            descriptor->processReplacing (descriptor, inputs, outputs, blockSize);
            allocations += count.getAllocations();
            releases += count.getReleases();
        }
    });

    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
}
