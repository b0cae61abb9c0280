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

    // The live tree's type could only be read under the parameter state's lock, since another
    // thread may be replacing the tree; it is always the state tag in some letter case anyway.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (PluginState::stateType))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    const bool storedEdited = PluginState::readFlag (state.getProperty (PluginState::editedProperty).toString());
    const int storedPresetId = PluginState::readInteger (state.getProperty (PluginState::currentPresetProperty).toString());
    PluginState::removePresetBookkeeping (state);
    PluginState::sanitiseParameterValues (state, getParameterIds());
    addMissingParameterChildren (state);
    writeValuesTheParametersTake (state);

    {
        // Two restores on different threads must not interleave their reconnections.
        const std::lock_guard<std::mutex> restoring (stateRestoreLock);

        // Each parameter that changes marks the state edited on the way; the stored flag wins.
        parameters.replaceState (state);
        connectParametersToFirstChildren (state);
    }

    edited = storedEdited;
    currentPresetId = storedPresetId;
    notifyPresetStateChanged();
}

juce::StringArray HushlineAudioProcessor::getParameterIds() const
{
    juce::StringArray ids;

    for (const auto* parameter : juce::AudioProcessor::getParameters())
        ids.add (dynamic_cast<const juce::AudioProcessorParameterWithID&> (*parameter).paramID);

    return ids;
}

void HushlineAudioProcessor::writeValuesTheParametersTake (juce::ValueTree& state)
{
    // A value is limited to the range and "is_on" rounded to 0 or 1 as it is taken. A text
    // whose number is not what the parameter ends up holding is replaced by that value, so the
    // next stored state shows what is really in force, whatever the parameter held before.
    for (const auto& id : getParameterIds())
    {
        auto child = state.getChildWithProperty (PluginState::idProperty, id);
        auto* parameter = parameters.getParameter (id);

        if (! child.hasProperty (PluginState::valueProperty) || parameter == nullptr)
            continue;

        const auto read = static_cast<double> (child.getProperty (PluginState::valueProperty));
        const auto taken = valueThatReadsBackAsItself (parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (read))));

        if (read != static_cast<double> (taken))
            child.setProperty (PluginState::valueProperty, static_cast<double> (taken), nullptr);
    }
}

float HushlineAudioProcessor::valueThatReadsBackAsItself (float value)
{
    // The stored text keeps 20 digits after the point, and the framework's number reader keeps
    // only so many digits of it: a value very close to zero can come back a float or two away,
    // and would then move a little with every save and restore. The nearby value that comes back
    // as itself keeps the state still; it is found in a step or two.
    for (int step = 0; step < 8; ++step)
    {
        const auto back = static_cast<float> (PluginState::readBackAsStored (static_cast<double> (value)));

        if (back == value)
            break;

        value = back;
    }

    return value;
}

void HushlineAudioProcessor::connectParametersToFirstChildren (juce::ValueTree& state)
{
    // The framework connects a parameter to the last child that names it; a document naming a
    // parameter twice means the first. A property notice on the first child makes the framework
    // connect that one again and take its value. Only a document with such repeats needs it.
    for (const auto& id : getParameterIds())
    {
        auto first = state.getChildWithProperty (PluginState::idProperty, id);
        bool repeated = false;

        for (const auto& child : state)
            repeated = repeated || (child != first && child.getProperty (PluginState::idProperty).toString() == id);

        if (repeated)
            first.sendPropertyChangeMessage (PluginState::idProperty);
    }
}

void HushlineAudioProcessor::addMissingParameterChildren (juce::ValueTree& state) const
{
    for (const auto& id : getParameterIds())
    {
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
