// The runs a block of key channels is cut into: a channel counts from its first sample that is not
// zero, and forgets that when it goes missing from a block or the key is reset.

#include "processor/KeyInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct KeyRun
    {
        int end;
        int left; // the key channel each unit hears (-1: none)
        int right;
    };

    /** Cuts one block into runs and names the channels each run's pointers point into. */
    std::vector<KeyRun> runsOf (KeyInput& key, const std::array<const float*, 2>& channels, int length)
    {
        key.beginBlock (channels);
        std::vector<KeyRun> runs;
        // Maps a run's pointer back to the channel it points into at the run's start: -1 for null,
        // -2 for any other pointer, so an offset that is wrong fails the comparison.
        const auto nameOf = [&] (const float* pointer, int start) {
            for (int channel = 0; channel < 2; ++channel)
                if (channels[static_cast<size_t> (channel)] != nullptr && pointer == channels[static_cast<size_t> (channel)] + start)
                    return channel;
            return pointer == nullptr ? -1 : -2;
        };

        // Each run begins where the last one ended, so endOfRun must return more than start or the
        // loop never ends.
        for (int start = 0; start < length;)
        {
            const int end = key.endOfRun (start, length);
            const auto heard = key.channelsAt (start);
            runs.push_back ({ end, nameOf (heard.left, start), nameOf (heard.right, start) });
            start = end;
        }

        return runs;
    }

    // EXPECT_EQ on vectors of runs compares them through this.
    bool operator== (const KeyRun& a, const KeyRun& b) { return a.end == b.end && a.left == b.left && a.right == b.right; }
}

TEST (KeyInput, ABlockIsCutWhereAChannelFirstSounds)
{
    const std::vector<float> silent (8, 0.0f);
    const std::vector<float> negativeZeros (8, -0.0f);
    // The -0.0f at index 1 counts as zero, so this channel first sounds at sample 3.
    const std::vector<float> fromThree { 0, -0.0f, 0, 0.5f, 0, 0, 0, 0 };
    const std::vector<float> fromSix { 0, 0, 0, 0, 0, 0, 1e-30f, 0 };
    const std::vector<float> fromFirst { 0.1f, 0, 0, 0, 0, 0, 0, 0 };

    struct BlockCase
    {
        const char* name;
        const float* left;
        const float* right;
        // For left sounding from 3 and right from 6: up to 3 neither unit hears anything; up to 6
        // both hear the left, the only channel sounded so far; up to 8 each hears its own.
        std::vector<KeyRun> runs;
    };

    // clang-format off
    const BlockCase cases[] {
        { "no channels", nullptr, nullptr, { { 8, -1, -1 } } },
        { "silence on both, negative zero included", silent.data(), negativeZeros.data(), { { 8, -1, -1 } } },
        { "the first sample sounds", fromFirst.data(), silent.data(), { { 8, 0, 0 } } },
        { "one then the other", fromThree.data(), fromSix.data(), { { 3, -1, -1 }, { 6, 0, 0 }, { 8, 0, 1 } } },
        { "the second alone", nullptr, fromSix.data(), { { 6, -1, -1 }, { 8, 1, 1 } } },
    };
    // clang-format on

    for (const auto& blockCase : cases)
    {
        SCOPED_TRACE (blockCase.name);
        // A fresh key for each case, so no channel is remembered from an earlier case.
        KeyInput key;
        EXPECT_EQ (runsOf (key, { blockCase.left, blockCase.right }, 8), blockCase.runs);
    }
}

TEST (KeyInput, ASoundedChannelCountsUntilItGoesMissingOrTheKeyIsReset)
{
    const std::vector<float> sound (4, 0.25f);
    const std::vector<float> silent (4, 0.0f);
    const std::vector<float> alsoSilent (4, 0.0f);
    KeyInput key;

    runsOf (key, { sound.data(), sound.data() }, 4);
    // Both channels sounded in the block before, so their silence now is still heard, each unit on
    // its own channel.
    EXPECT_EQ (runsOf (key, { silent.data(), alsoSilent.data() }, 4), (std::vector<KeyRun> { { 4, 0, 1 } })) << "its silence is the key's own";

    // With the left channel missing, both units hear the right.
    EXPECT_EQ (runsOf (key, { nullptr, alsoSilent.data() }, 4), (std::vector<KeyRun> { { 4, 1, 1 } }));
    // The left channel is back but silent, so it has to sound again before it counts.
    EXPECT_EQ (runsOf (key, { silent.data(), alsoSilent.data() }, 4), (std::vector<KeyRun> { { 4, 1, 1 } })) << "the first went missing";

    key.reset();
    EXPECT_EQ (runsOf (key, { silent.data(), alsoSilent.data() }, 4), (std::vector<KeyRun> { { 4, -1, -1 } }));
}
