// Arbitrary text through the state document parser and into a tree, as preset contents and
// host states both travel.

#include "FuzzSupport.h"
#include "state/PluginState.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFrameworkOnce();

    if (const auto xml = PluginState::parseDocument (textFromBytes (data, size)))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        PluginState::removePresetBookkeeping (tree);
        PluginState::sanitiseParameterValues (tree, { "threshold", "is_on" });
        PluginState::formatParameterValues (tree);
        const auto written = PluginState::toSingleLineText (tree);

        // What we write, we read back to the same text.
        const auto reread = PluginState::parseDocument (written);
        fuzzCheck (reread != nullptr);
        fuzzCheck (PluginState::toSingleLineText (juce::ValueTree::fromXml (*reread)) == written);
        (void)PluginState::readInteger (xml->getStringAttribute (PluginState::currentPresetProperty));
        (void)PluginState::readFlag (xml->getStringAttribute (PluginState::editedProperty));
    }

    return 0;
}
