#include "processor/Lv2PortGuard.h"

#include <algorithm>

Lv2PortGuard::Lv2PortGuard (const LV2_Descriptor& frameworkDescriptor, FrameworkInstance instance,
                            uint32_t numInputs, uint32_t numOutputs, uint32_t length, WatchedInputs watchedInputs)
    : framework (frameworkDescriptor),
      frameworkInstance (std::move (instance)),
      numAudioInputs (numInputs),
      scratchLength (length),
      watched (watchedInputs),
      silence (length, 0.0f),
      discarded (length, 0.0f),
      hostAudio (numInputs + numOutputs, nullptr)
{
    // A host need not connect an optional port at all, so the framework starts on scratch.
    for (uint32_t port = 0; port < hostAudio.size(); ++port)
        connectPort (port, nullptr);
}

void Lv2PortGuard::connectPort (uint32_t port, void* data) noexcept
{
    if (! isAudioPort (port))
    {
        framework.connect_port (getFrameworkInstance(), port, data);
        return;
    }

    hostAudio[port] = static_cast<float*> (data);

    if (data == nullptr)
        data = isAudioInput (port) ? silence.data() : discarded.data();

    framework.connect_port (getFrameworkInstance(), port, data);
}

void Lv2PortGuard::run (uint32_t numSamples) noexcept
{
    reportWatchedInputs();

    // With every audio port the host's, the block is the framework's alone to cope with.
    if (numSamples <= scratchLength || ! hasUnconnectedAudioPort())
        framework.run (getFrameworkInstance(), numSamples);
    else if (onlyWatchedInputsUnconnected())
        runWithHostBufferForWatched (numSamples);
    else
        runShortened (numSamples);
}

void Lv2PortGuard::runWithHostBufferForWatched (uint32_t numSamples) noexcept
{
    // The plug-in was told these inputs are unconnected and reads nothing from them, but the
    // framework copies every input over the whole block: any of the host's buffers, which are as
    // long as the block, stands in for them, where the scratch would be too short.
    auto* standIn = *std::find_if (hostAudio.begin(), hostAudio.end(), [] (const float* buffer) { return buffer != nullptr; });

    for (auto port = watched.first; port < watchedEnd(); ++port)
        if (hostAudio[port] == nullptr)
            framework.connect_port (getFrameworkInstance(), port, standIn);

    framework.run (getFrameworkInstance(), numSamples);

    for (auto port = watched.first; port < watchedEnd(); ++port)
        if (hostAudio[port] == nullptr)
            framework.connect_port (getFrameworkInstance(), port, silence.data());
}

bool Lv2PortGuard::onlyWatchedInputsUnconnected() const noexcept
{
    if (watched.report == nullptr)
        return false;

    for (uint32_t port = 0; port < hostAudio.size(); ++port)
        if (hostAudio[port] == nullptr && (port < watched.first || port >= watchedEnd()))
            return false;

    // The caller found an unconnected port, so there is a watched one; another port is the host's.
    return std::any_of (hostAudio.begin(), hostAudio.end(), [] (const float* buffer) { return buffer != nullptr; });
}

void Lv2PortGuard::runShortened (uint32_t numSamples) noexcept
{
    // The scratch cannot stand in for this block and must not grow here. Cutting the block into
    // scratch-sized runs is no way out: each run of the framework reads the whole input event
    // sequence again (the host's parameter changes would be applied at the wrong times, any
    // MIDI repeated) and rewrites the output sequence from its start (events of the earlier runs
    // lost). So the framework runs once, over the part of the block the scratch covers, and the
    // rest of every connected output is silence.
    framework.run (getFrameworkInstance(), scratchLength);

    for (auto port = numAudioInputs; port < hostAudio.size(); ++port)
        if (auto* output = hostAudio[port])
            std::fill (output + scratchLength, output + numSamples, 0.0f);
}

bool Lv2PortGuard::hasUnconnectedAudioPort() const noexcept
{
    return std::find (hostAudio.begin(), hostAudio.end(), nullptr) != hostAudio.end();
}

void Lv2PortGuard::reportWatchedInputs() const noexcept
{
    if (watched.report == nullptr)
        return;

    uint32_t connected = 0;

    for (auto port = watched.first; port < watchedEnd(); ++port)
        if (hostAudio[port] != nullptr)
            connected |= 1u << (port - watched.first);

    watched.report (watched.context, connected);
}
