#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PresetsManager;

/** What the preset tool bar shows and does, without a component: the name on display with its
    edited mark, stepping to the previous or next preset, and deleting the current preset.

    Keeps no state of its own; every answer is read from the processor's state and the store at
    the time of the call, so it can never disagree with them. Message thread only, like the store.
*/
class PresetBrowser
{
public:
    PresetBrowser (PresetsManager& store, juce::AudioProcessor& processor);

    /** The current preset's name, "Default" when no stored preset is current, with " *" once a
        stored preset has been edited. */
    juce::String getShownName() const;

    /** The id of the current preset when it names a stored row, 0 when "Default" is on display
        (no id is set, or the preset it names has been deleted). */
    int getShownPresetId() const;

    /** Loads the preset after (forward) or before the current one. At either end nothing changes:
        browsing does not wrap around. Answers whether there was a neighbour to load. */
    bool browse (bool forward);

    /** Deletes a stored preset; when it is still the processor's current one afterwards, leaves
        the processor with no current preset. Answers whether the row was deleted. */
    bool deleteAndClear (int presetId);

private:
    PresetsManager& store;
    juce::AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
