#include "state/DocumentRemainder.h"

void DocumentRemainder::keepValueText (const juce::String& parameterId, const juce::String& text)
{
    valueTexts.emplace_back (parameterId, text);
}

void DocumentRemainder::keepRepeat (int childIndex, const juce::ValueTree& child)
{
    jassert (repeats.empty() || repeats.back().first < childIndex);
    repeats.emplace_back (childIndex, child.createCopy());
}

juce::String DocumentRemainder::getValueText (const juce::String& parameterId) const
{
    for (const auto& [id, text] : valueTexts)
        if (id == parameterId)
            return text;

    return {};
}

void DocumentRemainder::insertRepeatsInto (juce::ValueTree& tree) const
{
    // In ascending order, every child that stood before a repeat is back in place when the
    // repeat goes in, so each lands at its own index; children added since stay at the end.
    for (const auto& [index, child] : repeats)
        tree.addChild (child.createCopy(), index, nullptr);
}
