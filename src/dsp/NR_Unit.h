#pragma once

#include "dsp/EnvelopeFollower.h"
#include "dsp/Float4.h"
#include "dsp/IAudioProcessor.h"
#include "dsp/OversampledDetector.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Noise reduction for one channel: multiplies each sample by a gain between 0 and 1
// and limits the result to ±0.95. The gain comes from an oversampled level detector,
// an envelope with separate rising and falling curves and an exponential gain law
// placed by the threshold (slot 0), so pauses between notes are turned down steeply
// while playing passes at unity gain. A bypass request in the flag word fades the
// processed signal out over 256 samples and then passes the input through untouched.
//
// Threads: process() runs on the audio thread; setParameter() and setFlags() may run on
// any thread at the same time. The values they share (the parameter slots, the flag
// word and the fade state) are individually atomic; process() re-reads the bypass and
// fade state for every sample. Everything else belongs to prepare() and process(),
// which never overlap. process() allocates nothing and takes no lock.
class NR_Unit final : public IAudioProcessor
{
public:
    static constexpr int numParameters = 6;
    static constexpr std::size_t filterTaps = OversampledDetector::taps;

    NR_Unit() noexcept;
    ~NR_Unit() override;
    NR_Unit (const NR_Unit&) = delete;
    NR_Unit& operator= (const NR_Unit&) = delete;

    // Takes the flag word: with a bypass request the unit starts in pass-through at once, without
    // one its fade carries on as it was, and a unit found in pass-through fades in. The signal
    // state is kept.
    void prepare (float sampleRate, const float* initialParameters, uint8_t channelMode, uint32_t flags,
                  uint8_t auxMode) override;
    // With channel mode 1 the unit reads inRight and writes outRight first, then outLeft
    // (faded); otherwise the other way round. Pointers may alias index for index.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                  int numSamples) override;
    // Runs one channel through the unit (its input doubles as both inputs, its output as both outputs).
    void processChannel (const float* input, float* output, int numSamples) override;
    // process(), with the detector and envelope following the key instead of the input the gain
    // is applied to; everything else (fade, limit, pass-through of the input) as process(). A
    // null key is process() itself. The key is read for the same samples, never written.
    void processKeyed (const float* key, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       int numSamples) noexcept;

    void setSampleRate (float sampleRate) override;
    float getSampleRate() const override;
    void setChannelMode (uint8_t mode) override;
    uint8_t getChannelMode() const override;
    void setFlags (uint32_t flags) override;
    uint8_t getFlags() const override;
    void setAuxMode (uint8_t mode) override;
    uint8_t getAuxMode() const override;

    void setParameter (int index, float value) override;
    float getParameter (int index) const override;
    int getNumParameters() const override;
    void getParameterName (int index, char* destination) const override;
    void getParameterShortName (int index, char* destination) const override;

    // Read-only signal state, for tests and diagnostics.
    float getThresholdLevel() const noexcept { return thresholdLevel; }
    float getThresholdTarget() const noexcept { return thresholdTarget; }
    float getEnvelope() const noexcept { return envelope.getEnvelope(); }
    float getFade() const noexcept { return fade.load (std::memory_order_relaxed); }
    bool isFadingIn() const noexcept { return fadingIn.load (std::memory_order_relaxed); }
    bool isFadingOut() const noexcept { return fadingOut.load (std::memory_order_relaxed); }
    const std::array<float, filterTaps>& getCoefficients() const noexcept { return detector.getCoefficients(); }
    std::array<float, filterTaps> getHistory() const noexcept { return detector.getHistory(); }

    // The lowest gain the gain law gave in the last process() call (at most 1, before the fade
    // and the limit), whether or not an input sample was there to turn down; 1 when no sample
    // was processed (a unit in pass-through). For the same thread as process().
    float getLowestGain() const noexcept;

private:
    // The pointers of one process() call.
    struct Block
    {
        const float* inA;
        const float* inB;
        float* outA;
        float* outB;
    };

    // The pointers the active path uses: with channel mode 1 the second pair, otherwise the first.
    struct Channel
    {
        const float* input;
        float* primaryOutput;
        float* secondaryOutput;
    };

    struct FadeStep
    {
        float gain;
        bool filterRedesigned;
    };

    // How a run of active samples ended: after `processed` samples, whether the sample after
    // them was found in pass-through, and whether the filter is to be designed for a new rate.
    struct RunEnd
    {
        int processed;
        bool reachedPassThrough;
        bool filterRedesign;
    };

    static constexpr int maxRun = OversampledDetector::maxBlock;
    static constexpr std::size_t lanesPerGroup = 4;
    static_assert (maxRun % lanesPerGroup == 0, "the gain law reads whole groups of lanes");

    static float thresholdTargetFor (float knob) noexcept;
    static Float4 levelsFor (Float4 filterOutputs) noexcept;

    bool isActive() const noexcept;
    Channel channelFor (const Block& block) const noexcept;
    int processActiveRun (const Block& block, const Channel& channel, int start, int count) noexcept;
    RunEnd followControls (int count) noexcept;
    int followSteadyControls (int offset, int count) noexcept;
    void followEnvelope (int count) noexcept;
    void writeProcessed (const Channel& channel, int start, int count) noexcept;
    void noteLowestExponent (std::size_t count) noexcept;
    static float slewedThreshold (float level, float target) noexcept;
    FadeStep advanceFade() noexcept;
    void enterPassThrough() noexcept;
    void leavePassThrough() noexcept;
    bool adoptPendingSampleRate() noexcept;
    static void passThrough (const Block& block, int index) noexcept;

    static_assert (std::atomic<float>::is_always_lock_free, "parameters cross threads without a lock");
    static_assert (std::atomic<uint32_t>::is_always_lock_free, "flags cross threads without a lock");
    static_assert (std::atomic<bool>::is_always_lock_free, "fade state crosses threads without a lock");

    // Shared with other threads.
    std::array<std::atomic<float>, numParameters> params;
    std::atomic<uint32_t> flags { 0 };
    std::atomic<float> fade { 1.0f };
    std::atomic<bool> fadingIn { false };
    std::atomic<bool> fadingOut { false };
    std::atomic<float> pendingSampleRate;

    // Owned by prepare() and process().
    float sampleRate;
    uint8_t channelMode;
    uint8_t auxMode = 0;
    float thresholdLevel = 0.0f;
    float thresholdTarget = 0.0f;
    alignas (16) std::array<float, lanesPerGroup> lowestExponents {};
    EnvelopeFollower envelope;
    OversampledDetector detector;
    // The key of the processKeyed() call under way, null otherwise: the detector reads the input.
    const float* detectorKey = nullptr;

    // Per-sample values of the current run, handed from stage to stage.
    alignas (16) std::array<float, maxRun> levels {};
    alignas (16) std::array<float, maxRun> envelopes {};
    alignas (16) std::array<float, maxRun> thresholds {};
    alignas (16) std::array<float, maxRun> exponents {};
    alignas (16) std::array<float, maxRun> gains {};
    alignas (16) std::array<float, maxRun> fadeGains {};
};
