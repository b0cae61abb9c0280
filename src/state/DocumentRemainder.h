#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

/** What a restored document holds beyond the tree its parameters connect to, so that the next
    stored state gives it back as it came: the text each parameter's value arrived in, and the
    children that name a parameter a second time.

    A parameter takes its value from the first child that names it; the framework would connect
    it to every such child in turn, so the repeats are kept out of the parameter tree and put
    back only when a state is written.
*/
class DocumentRemainder
{
public:
    void keepValueText (const juce::String& parameterId, const juce::String& text);
    void keepRepeat (int childIndex, const juce::ValueTree& child);

    /** The value text a parameter arrived with, or an empty string when there was none. */
    juce::String getValueText (const juce::String& parameterId) const;

    /** Puts each repeat back at the place it had in the document, as it came. */
    void insertRepeatsInto (juce::ValueTree& tree) const;

private:
    std::vector<std::pair<juce::String, juce::String>> valueTexts;
    std::vector<std::pair<int, juce::ValueTree>> repeats; // ascending child index
};
