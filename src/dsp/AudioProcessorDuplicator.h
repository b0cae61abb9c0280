#pragma once

#include "dsp/IAudioProcessor.h"
#include "dsp/NR_Unit.h"

#include <cstddef>
#include <memory>
#include <vector>

// The plug-in's DSP chain: one noise-reduction unit per channel of a stereo signal.
// Control operations go to every unit (or are answered by the first); process()
// divides a block's channels between the units, and a mono block (both input
// pointers equal) runs through the first unit only, leaving the second's state as it was.
class AudioProcessorDuplicator final : public IAudioProcessor
{
public:
    static constexpr std::size_t numUnits = 2;

    AudioProcessorDuplicator();
    ~AudioProcessorDuplicator() override;
    AudioProcessorDuplicator (const AudioProcessorDuplicator&) = delete;
    AudioProcessorDuplicator& operator= (const AudioProcessorDuplicator&) = delete;

    // Every unit is prepared in channel mode 1 (one channel per unit), whatever mode is passed.
    void prepare (float sampleRate, const float* initialParameters, uint8_t channelMode, uint32_t flags,
                  uint8_t auxMode) override;
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                  int numSamples) override;
    // process(), with each unit's detector following a key channel: the first unit keyLeft, the
    // second keyRight (pass the same pointer twice for a mono key). A null keyLeft is process().
    void processKeyed (const float* keyLeft, const float* keyRight, const float* inLeft, const float* inRight,
                       float* outLeft, float* outRight, int numSamples) noexcept;

    void setSampleRate (float sampleRate) override;
    float getSampleRate() const override;
    // The chain's own mode is fixed: it always splits stereo.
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

    // Read-only view of unit 0 (left or mono) or 1 (right), for tests and diagnostics; index < numUnits.
    const NR_Unit& getUnit (std::size_t index) const;

private:
    // Shared with other threads, but fixed once the constructor has run: always numUnits NR_Unit
    // instances, each sharing its parameter slots and flags through its own atomics.
    std::vector<std::unique_ptr<IAudioProcessor>> units;

    IAudioProcessor& first() const { return *units.front(); }
    NR_Unit& unitAt (std::size_t index) noexcept;
};
