#include "processor/HushlineAudioProcessor.h"

#include "processor/ParameterLayout.h"
#include "state/PluginState.h"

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
}

juce::AudioProcessor::BusesProperties HushlineAudioProcessor::createBuses()
{
    // Declared inactive: the host binding activates them when it starts.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), false);
}

HushlineAudioProcessor::HushlineAudioProcessor()
    : juce::AudioProcessor (createBuses()),
      parameters (*this, nullptr, PluginState::stateType, createParameterLayout())
{
    parameters.addParameterListener (ParameterIds::threshold, this);
    parameters.addParameterListener (ParameterIds::isOn, this);

    // The framework would order the children by id; stored states list them in parameter order.
    parameters.state = PluginState::readState (juce::XmlElement (PluginState::stateType), getRangedParameters()).parameterTree;
}

HushlineAudioProcessor::~HushlineAudioProcessor()
{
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
}

void HushlineAudioProcessor::releaseResources()
{
    // Stopped, nothing is held down: a display must not keep showing the last block's gain.
    lowestGain.store (1.0f, std::memory_order_relaxed);
}

void HushlineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread: no allocation, no lock.
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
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

    dspChain.process (inLeft, inRight, outLeft, outRight, numSamples);
    publishLowestGain (inLeft == inRight);
}

void HushlineAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Audio thread. Bypassed by the host, nothing is held down.
    lowestGain.store (1.0f, std::memory_order_relaxed);
    juce::AudioProcessor::processBlockBypassed (buffer, midiMessages);
}

void HushlineAudioProcessor::publishLowestGain (bool monoBlock) noexcept
{
    // A mono block ran through the first unit only; the second still holds an older block's.
    const float first = dspChain.getUnit (0).getLowestGain();
    const float lowest = monoBlock ? first : std::min (first, dspChain.getUnit (1).getLowestGain());
    lowestGain.store (lowest, std::memory_order_relaxed);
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
