#pragma once

#include <array>
#include <cstdint>

/** Which of the key's channels the detectors follow, run by run through a block.

    A key channel counts from its first sound (its first sample that is not zero) after it was
    connected or enabled, or the processor was prepared. Hosts feed digital silence to a key input
    nobody routed: LV2 hosts connect every port, to a silent buffer where nothing is routed, and
    some VST3 hosts enable every bus. A gate that listened to that silence would mute the track.
    Once a channel has sounded, its silences are the key's own and close the gate.

    Audio thread only; allocates nothing.
*/
class KeyInput
{
public:
    static constexpr int maxChannels = 2;

    /** The key channels for the two units, both null when no channel counts. A single counting
        channel feeds both. */
    struct Channels
    {
        const float* left = nullptr;
        const float* right = nullptr;
    };

    /** Forgets every channel's sound: after a preparation a key has to sound again. */
    void reset() noexcept;

    /** The block's key channels, null where a channel is absent or unconnected. A channel that
        is absent from one block has to sound again in a later one. */
    void beginBlock (const std::array<const float*, maxChannels>& blockChannels) noexcept;

    /** From `start`, where the run with one set of counting channels ends: at the first sound
        of a channel that does not count yet, or at `end`. Call with consecutive runs. */
    int endOfRun (int start, int end) noexcept;

    /** The counting channels, from `start` on. */
    Channels channelsAt (int start) const noexcept;

private:
    uint32_t presentButSilent() const noexcept;
    void hearSoundAt (int index) noexcept;

    std::array<const float*, maxChannels> channels {};
    uint32_t heard = 0;
};
