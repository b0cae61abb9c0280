// Pins the chain's output on a fixed two-second stereo phrase (with a switch off and on
// in the middle) to hashes recorded from the plain reference model. A change of either
// the unit or the model shows up here; the reference comparison then says which.
//
// To re-record after a deliberate change: STILLWAVE_UPDATE_GOLDEN=1 ./dsp_tests

#include "DspTestSupport.h"
#include "ReferenceNrUnit.h"

#include "dsp/AudioProcessorDuplicator.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace
{
using namespace dsp_test;

constexpr float rate = 48000.0f;
constexpr std::size_t length = 96000;       // two seconds
// 96000 / 512 = 187.5, so blocks 0 to 186 are full and block 187 starts at sample 95744 with 256
// samples.
constexpr std::size_t blockSize = 512;      // the last block is a partial one
// 96000 / 9600 gives 10 segments per channel, 20 hashes in all.
constexpr std::size_t segmentLength = 9600; // one hash per 0.2 s and channel
// Block 90 starts at sample 46080, block 100 at sample 51200, so the switch stays off for 5120
// samples. The threshold then moves at sample 66560.
constexpr std::size_t switchOffAtBlock = 90;
constexpr std::size_t switchOnAtBlock = 100;
constexpr std::size_t thresholdChangeAtBlock = 130;
const std::string goldenPath = std::string (STILLWAVE_DSP_GOLDEN_DIR) + "/chain_stereo_48k.txt";

struct Stereo
{
    Signal left;
    Signal right;
};

Stereo phrase()
{
    // The same hum goes into both channels on top of differently shaped phrases and differently
    // seeded noise.
    const Signal hum = sine (length, 50.0, rate, 0.0015f);
    return { sum (sum (pluckedPhrase (length, rate, 0.5f), noise (length, 0.003f, 101)), hum),
             sum (sum (pluckedPhrase (length, rate, 0.35f, 0.3, 0.2), noise (length, 0.002f, 102)), hum) };
}

// The reference model wired the way the chain wires its units.
class ReferenceChain
{
public:
    // The chain's channel count argument is ignored: each reference unit is prepared for one
    // channel and receives one side of the stereo signal.
    void prepare (float sampleRate, const float* initial, uint8_t, uint32_t flags, uint8_t aux)
    {
        for (auto& unit : units)
            unit.prepare (sampleRate, initial, 1, flags, aux);
    }
    void setParameter (int index, float value)
    {
        for (auto& unit : units)
            unit.setParameter (index, value);
    }
    void setFlags (uint32_t flags)
    {
        for (auto& unit : units)
            unit.setFlags (flags);
    }
    // Each unit gets its channel as both the input and the output pointer pair, as processInBlocks
    // drives a unit.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count)
    {
        units[0].process (inLeft, inLeft, outLeft, outLeft, count);
        units[1].process (inRight, inRight, outRight, outRight, count);
    }

private:
    std::array<ReferenceNrUnit, 2> units;
};

template <typename Chain>
Stereo render (Chain& chain)
{
    // Both chains receive the same prepare values and the same later parameter and flag calls, so
    // any difference in output comes from the processing itself.
    const std::array<float, 6> initial { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    chain.prepare (rate, initial.data(), 3, 0, 0);
    chain.setParameter (0, 0.5f);
    chain.setFlags (0);

    Stereo audio = phrase();
    for (std::size_t block = 0; block * blockSize < length; ++block)
    {
        // Flags change before the block is processed, so block 90 is the first bypassed block and
        // block 100 the first processed again.
        if (block == switchOffAtBlock)
            chain.setFlags (FLAG_BYPASS);
        if (block == switchOnAtBlock)
            chain.setFlags (0);
        if (block == thresholdChangeAtBlock)
            chain.setParameter (0, 0.7f);

        const std::size_t start = block * blockSize;
        const auto count = static_cast<int> (std::min (blockSize, length - start));
        // Processing runs in place over the phrase, so the returned audio is the output.
        chain.process (&audio.left[start], &audio.right[start], &audio.left[start], &audio.right[start], count);
    }
    return audio;
}

// FNV-1a, 64 bits, over the samples as little-endian float32.
uint64_t fnv1a (const float* samples, std::size_t count)
{
    // Bytes are taken from the integer bits low to high, which gives the little-endian order on
    // any host.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < count; ++i)
    {
        const uint32_t bits = bitsOf (samples[i]);
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

using Hashes = std::map<std::pair<std::string, std::size_t>, std::string>;

Hashes hashesOf (const Stereo& audio)
{
    Hashes hashes;
    // The map orders keys by channel name and then segment, so the golden file is written sorted,
    // left before right.
    for (const auto& [name, channel] : { std::make_pair ("left", &audio.left), std::make_pair ("right", &audio.right) })
        for (std::size_t segment = 0; segment * segmentLength < length; ++segment)
        {
            std::ostringstream hex;
            // Zero-padding to 16 digits keeps every hash the same width, so the strings compare as
            // exact text.
            hex << std::hex << std::setw (16) << std::setfill ('0')
                << fnv1a (channel->data() + segment * segmentLength, segmentLength);
            hashes[{ name, segment }] = hex.str();
        }
    return hashes;
}

void writeGolden (const Hashes& hashes)
{
    // Opening the file truncates it, so a re-record replaces every earlier line.
    std::ofstream file (goldenPath);
    file << "# FNV-1a 64 of the chain's float32 output, per channel and 0.2 s segment.\n"
            "# Written from the reference model by ChainGoldenTest (STILLWAVE_UPDATE_GOLDEN=1).\n";
    for (const auto& [key, hash] : hashes)
        file << key.first << ' ' << key.second << ' ' << hash << '\n';
}

Hashes readGolden()
{
    Hashes hashes;
    // A missing file yields an empty map, which matchesGolden reports together with how to record
    // the hashes.
    std::ifstream file (goldenPath);
    std::string line;
    while (std::getline (file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields (line);
        std::string channel, hash;
        std::size_t segment = 0;
        fields >> channel >> segment >> hash;
        hashes[{ channel, segment }] = hash;
    }
    return hashes;
}

::testing::AssertionResult matchesGolden (const Hashes& actual, const Hashes& golden)
{
    if (golden.empty())
        return ::testing::AssertionFailure() << "no golden hashes in " << goldenPath
                                             << "; record them with STILLWAVE_UPDATE_GOLDEN=1";
    // Golden keys are walked in map order, so the segment reported is the lowest differing one,
    // left channel first. Segment 3 is reported as samples from 28800.
    for (const auto& [key, hash] : golden)
    {
        const auto found = actual.find (key);
        if (found == actual.end() || found->second != hash)
            return ::testing::AssertionFailure() << "first differing segment: " << key.first << " channel, samples from "
                                                 << key.second * segmentLength;
    }
    // Checked after the loop, this catches extra segments that the golden file lacks.
    if (actual.size() != golden.size())
        return ::testing::AssertionFailure() << "segment count differs";
    return ::testing::AssertionSuccess();
}

bool updatingGolden()
{
    const char* const update = std::getenv ("STILLWAVE_UPDATE_GOLDEN");
    return update != nullptr && std::string (update) == "1";
}

using ChainGoldenTest = DspTest;

TEST_F (ChainGoldenTest, ReferenceModelGivesTheRecordedOutput)
{
    ReferenceChain reference;
    const Hashes hashes = hashesOf (render (reference));
    // In update mode the reference writes the file and then reads it back, so this test passes and
    // the chain tests compare against the fresh hashes.
    if (updatingGolden())
        writeGolden (hashes);

    EXPECT_TRUE (matchesGolden (hashes, readGolden()));
}

TEST_F (ChainGoldenTest, ChainGivesTheRecordedOutput)
{
    AudioProcessorDuplicator chain;
    EXPECT_TRUE (matchesGolden (hashesOf (render (chain)), readGolden()));
}

TEST_F (ChainGoldenTest, EveryLanePathGivesTheRecordedOutput)
{
    // ScopedLanePath restores the widest path when each iteration ends, and a width that the build
    // or CPU lacks is skipped.
    for (const auto width : { LanePath::Width::four, LanePath::Width::eight })
    {
        const ScopedLanePath lanes (width);
        if (! lanes.active)
            continue;
        SCOPED_TRACE (nameOf (width));
        AudioProcessorDuplicator chain;
        EXPECT_TRUE (matchesGolden (hashesOf (render (chain)), readGolden()));
    }
}

} // namespace
