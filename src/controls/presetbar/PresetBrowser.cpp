#include "controls/presetbar/PresetBrowser.h"

#include "presets/PresetsManager.h"

namespace
{
    constexpr const char* editedMark = " *";
}

PresetBrowser::PresetBrowser (PresetsManager& presetStore, juce::AudioProcessor& p)
    : store (presetStore),
      processor (p)
{
}

juce::String PresetBrowser::getShownName() const
{
    const auto id = store.getCurrentPresetId (processor);
    auto text = store.getPresetInfo (id).name;

    // With no stored preset current there is nothing for an edit to depart from.
    if (id != 0 && store.isPresetEdited (processor))
        text << editedMark;

    return text;
}

int PresetBrowser::getShownPresetId() const
{
    return store.getPresetInfo (store.getCurrentPresetId (processor)).id;
}

bool PresetBrowser::browse (bool forward)
{
    const auto target = store.getAdjacentPresetId (store.getCurrentPresetId (processor), forward);

    // No neighbour that way: browsing does not wrap around.
    if (target < 1)
        return false;

    store.loadPreset (processor, target);
    return true;
}

bool PresetBrowser::deleteAndClear (int presetId)
{
    if (! store.deletePreset (presetId))
        return false;

    // Only the preset the user saw and agreed to delete: a host may have loaded another meanwhile.
    if (store.getCurrentPresetId (processor) == presetId)
        store.clearCurrentPreset (processor);

    return true;
}
