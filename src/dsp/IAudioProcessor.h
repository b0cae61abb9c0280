#pragma once

#include <cstdint>

// Any of bits 28 to 31 of a unit's flag word asks the unit to bypass itself; the
// processor sends either 0 (effect on) or FLAG_BYPASS (effect off).
constexpr uint32_t FLAG_BYPASS = 0x10000000u;

// Mask of the flag bits that request bypass.
constexpr uint32_t FLAG_BYPASS_MASK = 0xF0000000u;

// True when a flag word asks for bypass.
constexpr bool isBypassRequested (uint32_t flags) noexcept { return (flags & FLAG_BYPASS_MASK) != 0; }

// The plug-in's own framework-free signal-processing interface. A unit processes
// blocks of raw float channel pointers and exposes numbered float parameter slots,
// a flag word and two mode bytes. The virtual functions are declared in the order
// other units of this family expect their slots to be.
class IAudioProcessor
{
public:
    virtual ~IAudioProcessor();

    // initialParameters points at 6 floats or is null.
    virtual void prepare (float sampleRate, const float* initialParameters, uint8_t channelMode,
                          uint32_t flags, uint8_t auxMode) = 0;
    virtual void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                          int numSamples) = 0;
    virtual void processChannel (const float* input, float* output, int numSamples);

    virtual void setSampleRate (float sampleRate) = 0;
    virtual float getSampleRate() const = 0;
    virtual void setChannelMode (uint8_t mode) = 0;
    virtual uint8_t getChannelMode() const = 0;
    virtual void setFlags (uint32_t flags) = 0;
    virtual uint8_t getFlags() const = 0;
    // The auxiliary mode is part of the unit's published interface; nothing here reads it.
    virtual void setAuxMode (uint8_t mode) = 0;
    virtual uint8_t getAuxMode() const = 0;

    virtual void setParameter (int index, float value) = 0;
    virtual float getParameter (int index) const = 0;
    virtual int getNumParameters() const = 0;
    // destination holds at least 10 bytes; an unknown index leaves it untouched. The short name
    // is part of the unit's published interface; nothing here asks for it.
    virtual void getParameterName (int index, char* destination) const = 0;
    virtual void getParameterShortName (int index, char* destination) const = 0;

    // These slots belong to the unit's published interface, where other units of the family
    // expect them; nothing here calls them.
    virtual bool reservedFlag() const;
    virtual int reservedCount() const;
    virtual void reservedNotify (uint32_t value);

    virtual float getParameterDefault (int index) const;
    // Sets every slot to its default, asking getNumParameters again after each step.
    virtual void resetParameters();

protected:
    IAudioProcessor() = default;
    IAudioProcessor (const IAudioProcessor&) = default;
    IAudioProcessor& operator= (const IAudioProcessor&) = default;
};
