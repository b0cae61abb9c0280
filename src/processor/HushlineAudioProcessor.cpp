#include "processor/HushlineAudioProcessor.h"

#include "processor/ParameterLayout.h"
#include "state/PluginState.h"

#include <utility>

namespace
{
    // What the units are told at preparation: the initial parameter list has six slots, of which
    // only the first (the threshold) means anything; the chain works on two separate channels.
    constexpr int numUnitParameterSlots = 6;
    constexpr uint8_t stereoChannelMode = 3;
    constexpr uint32_t effectOnFlags = 0;
    constexpr uint8_t noAuxMode = 0;
    constexpr int thresholdSlot = 0;

    uint32_t flagsForOnOff (float isOnValue) noexcept
    {
        return isSwitchedOn (isOnValue) ? effectOnFlags : FLAG_BYPASS;
    }

    // The format the framework is creating this instance for: its client sets it just before.
    bool offersKeyInput() noexcept
    {
        const auto format = juce::PluginHostType::getPluginLoadedAs();
        return format == juce::AudioProcessor::wrapperType_VST3 || format == juce::AudioProcessor::wrapperType_LV2;
    }

    bool isMonoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }

    thread_local HushlineAudioProcessor* lastConstructedOnThisThread = nullptr;
}

juce::AudioProcessor::BusesProperties HushlineAudioProcessor::createBuses()
{
    // VST2 (whose descriptor and speaker answers are fixed to one input and one output) and the
    // standalone application never see a key, and their host binding activates the buses when it
    // starts. Elsewhere the main buses keep the state every host saw before the key came: the VST3
    // client has always announced them active, and LV2 reads "not enabled by default" as "ports
    // the host may leave unconnected". The key starts disabled.
    const bool withKey = offersKeyInput();
    const bool mainActive = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST3;
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), mainActive)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), mainActive);

    if (withKey)
        buses = buses.withInput (keyBusName, juce::AudioChannelSet::stereo(), false);

    return buses;
}

HushlineAudioProcessor::HushlineAudioProcessor()
    : juce::AudioProcessor (createBuses()),
      parameters (*this, nullptr, PluginState::stateType, createParameterLayout())
{
    lastConstructedOnThisThread = this;

    // LV2 hosts may leave the key's ports unconnected; until the port guard says which they
    // connected, none counts.
    if (wrapperType == wrapperType_LV2)
        connectedKeyChannels = 0;

    parameters.addParameterListener (ParameterIds::threshold, this);
    parameters.addParameterListener (ParameterIds::isOn, this);

    // The framework would order the children by id; stored states list them in parameter order.
    parameters.state = PluginState::readState (juce::XmlElement (PluginState::stateType), getRangedParameters()).parameterTree;
}

HushlineAudioProcessor::~HushlineAudioProcessor()
{
    if (lastConstructedOnThisThread == this)
        lastConstructedOnThisThread = nullptr;

    parameters.removeParameterListener (ParameterIds::threshold, this);
    parameters.removeParameterListener (ParameterIds::isOn, this);
}

const juce::String HushlineAudioProcessor::getName() const
{
    return "Stillwave";
}

void HushlineAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const float threshold = parameters.getRawParameterValue (ParameterIds::threshold)->load();
    const float isOn = parameters.getRawParameterValue (ParameterIds::isOn)->load();

    // The on/off state goes in with the preparation: switched off, the units start passing the
    // input through at once instead of fading the processed signal out at every start of playback.
    float initialParameters[numUnitParameterSlots] = { threshold };
    dspChain.prepare (static_cast<float> (sampleRate), initialParameters, stereoChannelMode, flagsForOnOff (isOn),
                      noAuxMode);
    dspChain.setParameter (thresholdSlot, threshold);
    keyInput.reset();
}

void HushlineAudioProcessor::releaseResources()
{
    // Stopped, nothing is held down: a display must not keep showing the last block's gain.
    lowestGain.store (1.0f, std::memory_order_relaxed);
}

HushlineAudioProcessor* HushlineAudioProcessor::takeLastConstructedOnThisThread() noexcept
{
    return std::exchange (lastConstructedOnThisThread, nullptr);
}

void HushlineAudioProcessor::setConnectedKeyChannels (uint32_t channelBits) noexcept
{
    connectedKeyChannels.store (channelBits, std::memory_order_relaxed);
}

bool HushlineAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Without a key the framework's own check stands, which accepts any layout: the host binding
    // admits only one-in/one-out and two-in/two-out.
    if (getBusCount (true) <= keyBusIndex)
        return true;

    // The main buses may be disabled while a host sets them up one at a time; once both are on,
    // they carry the same channels.
    const auto& input = layouts.getMainInputChannelSet();
    const auto& output = layouts.getMainOutputChannelSet();
    const bool mainSupported = (input.isDisabled() || isMonoOrStereo (input))
        && (output.isDisabled() || isMonoOrStereo (output))
        && (input.isDisabled() || output.isDisabled() || input == output);
    const auto& key = layouts.getChannelSet (true, keyBusIndex);

    return layouts.inputBuses.size() == keyBusIndex + 1 && layouts.outputBuses.size() == 1 && mainSupported
        && (key.isDisabled() || isMonoOrStereo (key));
}

void HushlineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread: no allocation, no lock.
    juce::ScopedNoDenormals noDenormals;

    // The main input's channels come first in the buffer (the key's, when there is one, after them).
    const int numInputs = getMainBusNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    for (int channel = numInputs; channel < std::min (numOutputs, numChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    // Mono hands channel 0 to the chain twice; the chain then runs its first unit only.
    const auto channelFor = [] (int count, int side) { return count == 1 ? 0 : side; };
    const bool supported = (numInputs == 1 || numInputs == 2) && (numOutputs == 1 || numOutputs == 2)
        && std::max (numInputs, numOutputs) <= numChannels;

    // A layout the host binding refuses (or a buffer smaller than announced) is passed through
    // untouched rather than handing the chain pointers it cannot use.
    if (! supported)
    {
        lowestGain.store (1.0f, std::memory_order_relaxed);
        return;
    }

    const float* inLeft = buffer.getReadPointer (channelFor (numInputs, 0));
    const float* inRight = buffer.getReadPointer (channelFor (numInputs, 1));
    float* outLeft = buffer.getWritePointer (channelFor (numOutputs, 0));
    float* outRight = buffer.getWritePointer (channelFor (numOutputs, 1));

    // The block goes through in runs, each with the key channels that count from its first sample.
    keyInput.beginBlock (keyChannelsOf (buffer));
    float lowest = 1.0f;

    for (int start = 0; start < numSamples;)
    {
        const int end = keyInput.endOfRun (start, numSamples);
        const auto key = keyInput.channelsAt (start);
        dspChain.processKeyed (key.left, key.right, inLeft + start, inRight + start, outLeft + start, outRight + start,
                               end - start);
        lowest = std::min (lowest, lowestGainOfRun (inLeft == inRight));
        start = end;
    }

    lowestGain.store (lowest, std::memory_order_relaxed);
}

std::array<const float*, KeyInput::maxChannels> HushlineAudioProcessor::keyChannelsOf (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // Audio thread. No key bus, a disabled one, or channels the host left unconnected give null.
    const auto* bus = getBus (true, keyBusIndex);
    const int numKeyChannels = bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
    const int firstChannel = numKeyChannels > 0 ? bus->getChannelIndexInProcessBlockBuffer (0) : 0;
    const uint32_t connected = connectedKeyChannels.load (std::memory_order_relaxed);
    std::array<const float*, KeyInput::maxChannels> channels {};

    for (int channel = 0; channel < std::min (numKeyChannels, KeyInput::maxChannels); ++channel)
        if ((connected & (1u << channel)) != 0 && firstChannel + channel < buffer.getNumChannels())
            channels[static_cast<size_t> (channel)] = buffer.getReadPointer (firstChannel + channel);

    return channels;
}

void HushlineAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Audio thread. Bypassed by the host, nothing is held down.
    lowestGain.store (1.0f, std::memory_order_relaxed);
    juce::AudioProcessor::processBlockBypassed (buffer, midiMessages);
}

float HushlineAudioProcessor::lowestGainOfRun (bool monoRun) const noexcept
{
    // A mono run went through the first unit only; the second still holds an older run's.
    const float first = dspChain.getUnit (0).getLowestGain();
    return monoRun ? first : std::min (first, dspChain.getUnit (1).getLowestGain());
}

double HushlineAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool HushlineAudioProcessor::acceptsMidi() const { return false; }
bool HushlineAudioProcessor::producesMidi() const { return false; }
bool HushlineAudioProcessor::isMidiEffect() const { return false; }

bool HushlineAudioProcessor::hasEditor() const { return true; }

int HushlineAudioProcessor::getNumPrograms() { return 1; }
int HushlineAudioProcessor::getCurrentProgram() { return 0; }
void HushlineAudioProcessor::setCurrentProgram (int) {}
const juce::String HushlineAudioProcessor::getProgramName (int) { return {}; }
void HushlineAudioProcessor::changeProgramName (int, const juce::String&) {}

void HushlineAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    DocumentRemainder remainder;
    juce::ValueTree state;

    {
        const std::lock_guard<std::mutex> restoring (stateRestoreLock);
        // copyState takes the parameter state's lock and writes pending values into the tree first.
        state = parameters.copyState();
        remainder = documentRemainder;
    }

    PluginState::writeHostState (state, remainder, edited.load(), currentPresetId.load(), getRangedParameters(), destination);
}

void HushlineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = PluginState::readEnvelope (data, sizeInBytes);

    // The live tree's type could only be read under the parameter state's lock, since another
    // thread may be replacing the tree; it is always the state tag in some letter case anyway.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (PluginState::stateType))
        return;

    auto restored = PluginState::readState (*xml, getRangedParameters());

    {
        // Two restores on different threads must not interleave, nor a save read one half-done.
        const std::lock_guard<std::mutex> restoring (stateRestoreLock);

        // The tree names each parameter once, with the value it takes: the framework connects
        // each parameter to its child and sets it once. Each one that changes marks the state
        // edited on the way; the stored flag wins below.
        parameters.replaceState (restored.parameterTree);
        documentRemainder = std::move (restored.remainder);
    }

    edited = restored.edited;
    currentPresetId = restored.currentPresetId;
    notifyPresetStateChanged();
}

juce::Array<juce::RangedAudioParameter*> HushlineAudioProcessor::getRangedParameters() const
{
    juce::Array<juce::RangedAudioParameter*> ranged;

    for (auto* parameter : juce::AudioProcessor::getParameters())
        ranged.add (dynamic_cast<juce::RangedAudioParameter*> (parameter));

    return ranged;
}

void HushlineAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParameterIds::threshold)
    {
        dspChain.setParameter (thresholdSlot, newValue);
        markEdited();
    }
    else if (parameterID == ParameterIds::isOn)
    {
        dspChain.setFlags (flagsForOnOff (newValue));
        markEdited();
    }
}

void HushlineAudioProcessor::markEdited()
{
    edited = true;
    notifyPresetStateChanged();
}

void HushlineAudioProcessor::notifyPresetStateChanged() noexcept
{
    // Any thread, the audio thread included: away from the message thread only a flag is
    // written, which the open editor polls. Nothing here allocates, locks or posts from there.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        presetStateChangedElsewhere.store (true, std::memory_order_release);
        return;
    }

    if (auto* editor = presetStateEditor.getComponent())
        editor->postCommandMessage (presetStateChangedCommand);
}

void HushlineAudioProcessor::setPresetStateEditor (juce::AudioProcessorEditor* editor)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    presetStateEditor = editor;
}

bool HushlineAudioProcessor::takePresetStateChangeFromOtherThreads() noexcept
{
    return presetStateChangedElsewhere.exchange (false, std::memory_order_acq_rel);
}
