#pragma once

#include <lv2/core/lv2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

/** One instance of the LV2 plug-in as the host sees it: the framework's own LV2 instance inside,
    with buffers of ours behind every audio port the host leaves unconnected.

    The description declares each audio port lv2:connectionOptional, so a host may never connect
    one, or connect it to null between blocks. The framework's run() copies every input without
    looking and, while the processor is suspended, fills every output without looking. The guard
    therefore hands the framework a silent buffer for each input the host left null and a buffer
    nobody reads for each such output, and the framework never sees a null audio port.

    The scratch buffers are allocated here and never grow: a block longer than they are, while a
    port is unconnected, is processed for the scratch length only and the rest of every connected
    output is silence (see run()). Watched inputs are the exception: the plug-in reads nothing
    from them while they are unconnected, so one of the host's own buffers stands in for them.

    connectPort() and run() are in the LV2 audio threading class: the host never calls them
    concurrently with each other, and neither allocates or locks.
*/
class Lv2PortGuard
{
public:
    struct FrameworkCleanup
    {
        void (*cleanup) (LV2_Handle);
        void operator() (void* instance) const { cleanup (instance); }
    };

    /** The framework's instance, cleaned up by the framework when it goes. */
    using FrameworkInstance = std::unique_ptr<void, FrameworkCleanup>;

    /** Audio inputs whose being unconnected means something to the plug-in (its key): before
        every run, report is called with one bit for each of the count ports from first on,
        set where the host connected it. Without it (a null report) nothing is told. */
    struct WatchedInputs
    {
        uint32_t first = 0;
        uint32_t count = 0;
        void (*report) (void* context, uint32_t connectedBits) noexcept = nullptr;
        void* context = nullptr;
    };

    /** Instantiation thread. Takes over the framework's instance, whose first numAudioInputs
        ports are the audio inputs and the next numAudioOutputs the audio outputs, and backs
        every audio port with scratch until the host connects it. */
    Lv2PortGuard (const LV2_Descriptor& framework, FrameworkInstance frameworkInstance,
                  uint32_t numAudioInputs, uint32_t numAudioOutputs, uint32_t scratchLength,
                  WatchedInputs watchedInputs);

    Lv2PortGuard (const Lv2PortGuard&) = delete;
    Lv2PortGuard& operator= (const Lv2PortGuard&) = delete;

    void connectPort (uint32_t port, void* data) noexcept;
    void run (uint32_t numSamples) noexcept;

    /** What the framework's own extensions and its UI expect as the instance. */
    LV2_Handle getFrameworkInstance() const noexcept { return frameworkInstance.get(); }

    /** The length the scratch buffers get for a host that announces these block lengths (zero
        for one it does not announce): the longest of them, and never less than
        minimumScratchLength, so that hosts running somewhat longer blocks than they announced
        still get them processed whole. */
    static constexpr uint32_t scratchLengthFor (uint32_t maxBlockLength, uint32_t nominalBlockLength) noexcept
    {
        return std::max ({ minimumScratchLength, maxBlockLength, nominalBlockLength });
    }

    static constexpr uint32_t minimumScratchLength = 8192;

private:
    bool isAudioPort (uint32_t port) const noexcept { return port < hostAudio.size(); }
    bool isAudioInput (uint32_t port) const noexcept { return port < numAudioInputs; }
    bool hasUnconnectedAudioPort() const noexcept;
    void runShortened (uint32_t numSamples) noexcept;
    void reportWatchedInputs() const noexcept;
    bool onlyWatchedInputsUnconnected() const noexcept;
    void runWithHostBufferForWatched (uint32_t numSamples) noexcept;
    uint32_t watchedEnd() const noexcept { return std::min (watched.first + watched.count, numAudioInputs); }

    const LV2_Descriptor& framework;
    const FrameworkInstance frameworkInstance;
    const uint32_t numAudioInputs;
    const uint32_t scratchLength;
    const WatchedInputs watched;

    // Read by the framework in place of an unconnected input; nothing ever writes it.
    std::vector<float> silence;
    // Written by the framework in place of an unconnected output; nothing ever reads it.
    std::vector<float> discarded;
    // The host's buffer for each audio port, inputs first; null where it connected none.
    std::vector<float*> hostAudio;
};
