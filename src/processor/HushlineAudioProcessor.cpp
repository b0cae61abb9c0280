#include "processor/HushlineAudioProcessor.h"

#include "editor/HushlineAudioProcessorEditor.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginState.h"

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
      parameters (*this, nullptr, PluginState::stateType, createParameterLayout()),
      presetStateNotifier ([this] { postPresetStateToActiveEditor(); })
{
    parameters.addParameterListener (ParameterIds::threshold, this);
    parameters.addParameterListener (ParameterIds::isOn, this);

    // The framework would order the children by id; stored states list them in parameter order.
    juce::ValueTree initialState (PluginState::stateType);
    addMissingParameterChildren (initialState);
    parameters.state = initialState;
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
        return;

    const float* inLeft = buffer.getReadPointer (channelFor (numInputs, 0));
    const float* inRight = buffer.getReadPointer (channelFor (numInputs, 1));
    float* outLeft = buffer.getWritePointer (channelFor (numOutputs, 0));
    float* outRight = buffer.getWritePointer (channelFor (numOutputs, 1));

    dspChain.process (inLeft, inRight, outLeft, outRight, numSamples);
}

double HushlineAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool HushlineAudioProcessor::acceptsMidi() const { return false; }
bool HushlineAudioProcessor::producesMidi() const { return false; }
bool HushlineAudioProcessor::isMidiEffect() const { return false; }

bool HushlineAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* HushlineAudioProcessor::createEditor()
{
    return new HushlineAudioProcessorEditor (*this, parameters);
}

int HushlineAudioProcessor::getNumPrograms() { return 1; }
int HushlineAudioProcessor::getCurrentProgram() { return 0; }
void HushlineAudioProcessor::setCurrentProgram (int) {}
const juce::String HushlineAudioProcessor::getProgramName (int) { return {}; }
void HushlineAudioProcessor::changeProgramName (int, const juce::String&) {}

void HushlineAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // copyState takes the parameter state's lock and writes pending values into the tree first.
    auto state = parameters.copyState();
    writeMissingParameterValues (state);
    state.setProperty (PluginState::editedProperty, edited.load(), nullptr);
    state.setProperty (PluginState::currentPresetProperty, currentPresetId.load(), nullptr);
    PluginState::formatParameterValues (state);
    PluginState::writeEnvelope (state, destination);
}

void HushlineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = PluginState::readEnvelope (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    const bool storedEdited = PluginState::readFlag (state.getProperty (PluginState::editedProperty).toString());
    const int storedPresetId = PluginState::readInteger (state.getProperty (PluginState::currentPresetProperty).toString());
    PluginState::removePresetBookkeeping (state);
    PluginState::sanitiseParameterValues (state);
    addMissingParameterChildren (state);

    // Each parameter that changes marks the state edited on the way; the stored flag wins.
    parameters.replaceState (state);

    edited = storedEdited;
    currentPresetId = storedPresetId;
    presetStateNotifier.notify();
}

void HushlineAudioProcessor::addMissingParameterChildren (juce::ValueTree& state) const
{
    for (const auto* parameter : juce::AudioProcessor::getParameters())
    {
        const auto id = dynamic_cast<const juce::AudioProcessorParameterWithID&> (*parameter).paramID;

        if (! state.getChildWithProperty (PluginState::idProperty, id).isValid())
        {
            juce::ValueTree child (PluginState::parameterType);
            child.setProperty (PluginState::idProperty, id, nullptr);
            state.appendChild (child, nullptr);
        }
    }
}

void HushlineAudioProcessor::writeMissingParameterValues (juce::ValueTree& state)
{
    // A child that arrived without a value keeps its parameter at the default without the
    // framework writing that value back; the stored state lists it all the same.
    for (auto child : state)
        if (auto* parameter = parameters.getParameter (child.getProperty (PluginState::idProperty).toString()))
            if (! child.hasProperty (PluginState::valueProperty))
                child.setProperty (PluginState::valueProperty,
                                   static_cast<double> (parameter->convertFrom0to1 (parameter->getValue())), nullptr);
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
    presetStateNotifier.notify();
}

void HushlineAudioProcessor::setPresetStateEditor (HushlineAudioProcessorEditor& editor)
{
    presetStateEditor = &editor;
}

void HushlineAudioProcessor::postPresetStateToActiveEditor()
{
    // Message thread only, where editors are also created and deleted.
    if (auto* editor = presetStateEditor.getComponent())
        editor->postCommandMessage (presetStateChangedCommand);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HushlineAudioProcessor();
}
