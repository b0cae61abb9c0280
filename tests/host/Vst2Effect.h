#pragma once

#include "Vst2Interface.h"
#include "Vst2Library.h"

#include <mutex>
#include <string>
#include <vector>

/** One plug-in instance as a VST2 host drives it: created through an entry point with our host
    callback, opened, and closed (which deletes it) when the owner goes.

    Every request goes through the descriptor's dispatcher with the interface layer's opcode
    numbers, which the interface test pins to the numbers hosts send.
*/
class Vst2Effect
{
public:
    explicit Vst2Effect (Vst2Library::EntryPoint entryPoint);
    ~Vst2Effect();

    Vst2Effect (const Vst2Effect&) = delete;
    Vst2Effect& operator= (const Vst2Effect&) = delete;

    bool isValid() const noexcept { return effect != nullptr; }
    const Vst2::AEffect& descriptor() const noexcept { return *effect; }

    Vst2::VstIntPtr dispatch (int opcode, int index = 0, Vst2::VstIntPtr value = 0,
                              void* ptr = nullptr, float opt = 0.0f) const;

    /** A request that writes a string into a buffer the host provides. */
    std::string dispatchForText (int opcode, int index = 0) const;

    /** A capability query ("canDo"), answered as the 32-bit value hosts read. */
    int canDo (const char* capability) const;

    float getParameter (int index) const;
    void setParameter (int index, float value) const;

    /** effGetChunk for the bank (index 0) or the current program (index 1). */
    std::vector<char> getChunk (bool programOnly) const;
    void setChunk (std::vector<char> data, bool programOnly) const;

    /** Sample rate, block size, then switched on: what hosts do before the first block. */
    void start (float sampleRate, int blockSize) const;
    /** Switched off, as hosts do when playback stops and before they change the sample rate. */
    void stop() const;
    void setBypass (bool shouldBypass) const;

    /** One notice the plug-in sent to the host about a parameter: an automated value, or the
        start or end of a gesture. */
    struct ParameterNotice
    {
        int opcode;
        int index;
        float value;

        bool operator== (const ParameterNotice& other) const
        {
            return opcode == other.opcode && index == other.index && value == other.value;
        }
    };

    /** The parameter notices every instance of the process sent since the last call, in order;
        the plug-in may send them from its own message thread. */
    static std::vector<ParameterNotice> takeParameterNotices();

    /** processReplacing over separate input and output buffers, in blocks of blockSize; returns
        the output channels. */
    std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input, int blockSize) const;

private:
    static Vst2::VstIntPtr hostCallback (Vst2::AEffect*, int opcode, int index, Vst2::VstIntPtr value,
                                         void* ptr, float opt);

    Vst2::AEffect* effect = nullptr;

    static std::mutex noticeLock;
    static std::vector<ParameterNotice> notices;
};
