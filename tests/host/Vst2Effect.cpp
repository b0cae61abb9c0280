/*
 * Wraps one VST2 plug-in instance for the tests. The constructor calls the library's entry point
 * with the static host callback and then sends effOpen. The destructor sends effClose. Most
 * requests go through dispatch into the descriptor's dispatcher, while getParameter, setParameter
 * and process call the descriptor's own function pointers. The host callback collects automation
 * and gesture notices from every instance into one static list guarded by a mutex, and
 * takeParameterNotices empties that list. start sends sample rate, block size and switch-on in the
 * order hosts use before processing.
 */
#include "Vst2Effect.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
    // What the host answers to the version query; a zero would make the client refuse to start.
    constexpr Vst2::VstIntPtr hostVstVersion = 2400;
}

// A null entry point leaves effect null, so isValid reports false and neither effOpen nor effClose
// is ever sent; the callback is handed over at creation so the plug-in can reach the host from
// then on.
Vst2Effect::Vst2Effect (Vst2Library::EntryPoint entryPoint)
    : effect (entryPoint != nullptr ? entryPoint (&Vst2Effect::hostCallback) : nullptr)
{
    if (effect != nullptr)
        dispatch (Vst2::effOpen);
}

// Per the header, effClose makes the plug-in delete itself, so it must be the last request this
// object sends.
Vst2Effect::~Vst2Effect()
{
    if (effect != nullptr)
        dispatch (Vst2::effClose);
}

// Shared by every instance in the process, so notices from several effects arrive interleaved in
// one list.
std::mutex Vst2Effect::noticeLock;
std::vector<Vst2Effect::ParameterNotice> Vst2Effect::notices;

// Only automate, begin-edit and end-edit are recorded, and only automate carries a value in opt,
// so gesture notices store 0; every opcode answers 0 except the version query.
Vst2::VstIntPtr Vst2Effect::hostCallback (Vst2::AEffect*, int opcode, int index, Vst2::VstIntPtr, void*, float opt)
{
    if (opcode == Vst2::audioMasterAutomate || opcode == Vst2::audioMasterBeginEdit || opcode == Vst2::audioMasterEndEdit)
    {
        const std::lock_guard<std::mutex> guard (noticeLock);
        notices.push_back ({ opcode, index, opcode == Vst2::audioMasterAutomate ? opt : 0.0f });
    }

    return opcode == Vst2::audioMasterVersion ? hostVstVersion : 0;
}

std::vector<Vst2Effect::ParameterNotice> Vst2Effect::takeParameterNotices()
{
    const std::lock_guard<std::mutex> guard (noticeLock);
    // Moves the list out and leaves it empty under the same lock the callback takes, so each
    // notice lands in exactly one batch.
    return std::exchange (notices, {});
}

Vst2::VstIntPtr Vst2Effect::dispatch (int opcode, int index, Vst2::VstIntPtr value, void* ptr, float opt) const
{
    // No null check here: callers must confirm isValid before sending anything.
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

std::string Vst2Effect::dispatchForText (int opcode, int index) const
{
    // Larger than any string request may write, so a client that writes too much shows up as a
    // wrong text rather than as a corrupted stack.
    std::array<char, 256> text {};
    dispatch (opcode, index, 0, text.data());
    // Forces a terminator even if the plug-in wrote none, so at most 255 characters are read back.
    text.back() = 0;
    return text.data();
}

int Vst2Effect::canDo (const char* capability) const
{
    // The pointer-sized answer is truncated to its low 32 bits, as hosts read it.
    return static_cast<int> (dispatch (Vst2::effCanDo, 0, 0, const_cast<char*> (capability)));
}

float Vst2Effect::getParameter (int index) const
{
    return effect->getParameter (effect, index);
}

void Vst2Effect::setParameter (int index, float value) const
{
    effect->setParameter (effect, index, value);
}

std::vector<char> Vst2Effect::getChunk (bool programOnly) const
{
    void* data = nullptr;
    // Index 1 asks for the current program only, 0 for the whole bank; the plug-in answers the
    // size and points data at its own buffer.
    const auto size = dispatch (Vst2::effGetChunk, programOnly ? 1 : 0, 0, &data);

    if (data == nullptr || size <= 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    // The bytes are copied into a vector the caller owns.
    return { bytes, bytes + size };
}

void Vst2Effect::setChunk (std::vector<char> data, bool programOnly) const
{
    // The vector is taken by value so its buffer lives through the call; its size goes in the
    // value argument.
    dispatch (Vst2::effSetChunk, programOnly ? 1 : 0, static_cast<Vst2::VstIntPtr> (data.size()), data.data());
}

void Vst2Effect::start (float sampleRate, int blockSize) const
{
    dispatch (Vst2::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch (Vst2::effSetBlockSize, 0, blockSize);
    dispatch (Vst2::effMainsChanged, 0, 1);
}

void Vst2Effect::stop() const
{
    dispatch (Vst2::effMainsChanged, 0, 0);
}

void Vst2Effect::setBypass (bool shouldBypass) const
{
    dispatch (Vst2::effSetBypass, 0, shouldBypass ? 1 : 0);
}

std::vector<std::vector<float>> Vst2Effect::process (const std::vector<std::vector<float>>& input, int blockSize) const
{
    // processReplacing takes non-const channel pointers, so the plug-in gets a copy rather than
    // the caller's buffers.
    std::vector<std::vector<float>> inputCopy (input);
    // Every channel is sized from the first channel, so all input channels must be equally long
    // and at least one must exist.
    std::vector<std::vector<float>> output (input.size(), std::vector<float> (input.front().size()));
    const auto length = static_cast<int> (input.front().size());

    std::vector<float*> inputs (input.size()), outputs (input.size());

    // Example: 1000 samples in blocks of 512 give a block at 0 of 512 samples and one at 512 of
    // min(512, 488) = 488.
    for (int start = 0; start < length; start += blockSize)
    {
        const auto offset = static_cast<size_t> (start);

        for (size_t channel = 0; channel < input.size(); ++channel)
        {
            // Each block points into the same offset of every channel, so output is written in
            // place in the full-length vectors.
            inputs[channel] = inputCopy[channel].data() + offset;
            outputs[channel] = output[channel].data() + offset;
        }

        effect->processReplacing (effect, inputs.data(), outputs.data(), std::min (blockSize, length - start));
    }

    return output;
}
