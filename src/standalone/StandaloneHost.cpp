/*
 * Builds the plug-in's processor as the framework's standalone wrapper would and plays it on the
 * audio device through the live player. It keeps the processor state, input choice, mute flag and
 * audio set-up in the shared property set. The mute value's listener keeps the player and the
 * settings in step with it. State is restored before the player joins the device manager and the
 * keeper starts the device.
 */
#include "standalone/StandaloneHost.h"

#include "controls/presetbar/PresetBrowser.h"
#include "presets/PresetsManager.h"

// The plug-in's factory, shared with the plug-in formats (src/PluginFactory.cpp).
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

std::unique_ptr<juce::AudioProcessor> StandaloneHost::createProcessor()
{
    // As the framework's wrappers create it, so that the processor knows what runs it.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    // Reset so processors created later elsewhere are not marked as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return created;
}

StandaloneHost::StandaloneHost (juce::PropertySet& settingsToUse)
    : settings (settingsToUse),
      processor (createProcessor()),
      player (*processor),
      keeper (deviceManager, player),
      footswitch (*processor, settings),
      jackMidiInput (footswitch)
{
    // Each press builds a fresh browser over the presets manager and this processor; nothing is
    // kept between presses.
    footswitch.onBrowse = [this] (bool forward) {
        PresetBrowser browser (PresetsManager::getInstance(), *processor);
        browser.browse (forward);
    };

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100, 512);

    juce::MemoryBlock state;

    // A missing or undecodable entry gives nothing, and an empty block is skipped, so the
    // processor keeps its defaults.
    if (state.fromBase64Encoding (settings.getValue (processorStateKey)) && state.getSize() > 0)
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    player.setInputChoice (InputChoices::fromText (settings.getValue (inputChoiceKey)));

    // Muted until the player says otherwise: a microphone near the speakers would howl.
    muteInput = settings.getBoolValue (muteInputKey, true);
    // Set by hand because the listener is only added on the next line and so does not hear this
    // first value.
    player.setInputMuted (static_cast<bool> (muteInput.getValue()));
    muteInput.addListener (this);

    deviceManager.addAudioCallback (&player);
    const auto savedSetup = settings.getXmlValue (audioSetupKey);
    keeper.start (savedSetup.get());
}

StandaloneHost::~StandaloneHost()
{
    muteInput.removeListener (this);
    deviceManager.removeAudioCallback (&player);
    deviceManager.closeAudioDevice();
}

void StandaloneHost::valueChanged (juce::Value& value)
{
    player.setInputMuted (static_cast<bool> (value.getValue()));
    settings.setValue (muteInputKey, static_cast<bool> (value.getValue()));
}

void StandaloneHost::setInputChoice (InputChoice choice)
{
    settings.setValue (inputChoiceKey, InputChoices::toText (choice));

    // The choice is stored even when it is unchanged; only a real change takes the player out of
    // the device's callbacks.
    if (choice == player.getInputChoice())
        return;

    // Out of the device's callbacks while the processor changes its layout; adding it back
    // prepares it for the new one.
    deviceManager.removeAudioCallback (&player);
    player.setInputChoice (choice);
    deviceManager.addAudioCallback (&player);
}

void StandaloneHost::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    settings.setValue (processorStateKey, state.toBase64Encoding());

    // When the device manager gives no set-up, the set-up saved earlier stays in the settings.
    if (auto setup = deviceManager.createStateXml())
        settings.setValue (audioSetupKey, setup.get());

    settings.setValue (muteInputKey, static_cast<bool> (muteInput.getValue()));
    settings.setValue (inputChoiceKey, InputChoices::toText (player.getInputChoice()));
}
