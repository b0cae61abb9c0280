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
    if (repeats.empty())
        return;

    // The children are laid out again in one pass: inserting each repeat in its place would move
    // the rest along for every one of them. In ascending order, every child that stood before a
    // repeat is back when the repeat goes in, so each lands at its own index; children added
    // since the document was read stay at the end.
    juce::Array<juce::ValueTree> children;

    for (const auto& child : tree)
        children.add (child);

    tree.removeAllChildren (nullptr);
    int next = 0;

    for (const auto& [index, repeat] : repeats)
    {
        while (tree.getNumChildren() < index && next < children.size())
            tree.appendChild (children[next++], nullptr);

        tree.appendChild (repeat.createCopy(), nullptr);
    }

    while (next < children.size())
        tree.appendChild (children[next++], nullptr);
}
