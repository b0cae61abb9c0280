// Arbitrary text through the state document parser and into a tree, as preset contents and
// host states both travel.

#include "FuzzSupport.h"
#include "processor/PluginState.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFrameworkOnce();

    if (const auto xml = PluginState::parseDocument (textFromBytes (data, size)))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        PluginState::removePresetBookkeeping (tree);
        PluginState::sanitiseParameterValues (tree, { "threshold", "is_on" });
        PluginState::formatParameterValues (tree);
        (void) PluginState::toSingleLineText (tree);
        (void) PluginState::readInteger (xml->getStringAttribute (PluginState::currentPresetProperty));
        (void) PluginState::readFlag (xml->getStringAttribute (PluginState::editedProperty));
    }

    return 0;
}
