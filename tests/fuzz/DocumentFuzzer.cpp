// Arbitrary text through the gate in front of the framework's XML parser, as preset contents and
// host states both travel. Whatever the gate lets through, the framework's parser must read
// without harm into the very elements and attributes expat read: then the bounds expat checked
// (depth, declarations, instructions) are the bounds the framework's parser meets. And what we
// write from a document, we read back to the same text.

#include "FuzzSupport.h"
#include "state/PluginState.h"
#include "state/XmlDocumentGate.h"

namespace
{
    /** Attribute values without white space or control characters: expat turns literal tabs and
        line ends inside a value into spaces, as XML asks, where the framework keeps them, and the
        gate shows expat the control characters XML forbids as spaces; the gate cares for structure. */
    std::string withoutWhiteSpace (const juce::String& text)
    {
        juce::String kept;

        for (auto c : text)
            if (c > ' ')
                kept += c;

        return kept.toStdString();
    }

    bool sameElements (const XmlDocumentGate::Outline& expatRead, const juce::XmlElement& frameworkRead)
    {
        if (expatRead.name != frameworkRead.getTagName().toStdString()
            || static_cast<int> (expatRead.attributes.size()) != frameworkRead.getNumAttributes())
            return false;

        for (int i = 0; i < frameworkRead.getNumAttributes(); ++i)
        {
            const auto& [name, value] = expatRead.attributes[static_cast<size_t> (i)];

            if (name != frameworkRead.getAttributeName (i).toStdString()
                || withoutWhiteSpace (juce::String::fromUTF8 (value.c_str())) != withoutWhiteSpace (frameworkRead.getAttributeValue (i)))
                return false;
        }

        size_t child = 0;

        for (const auto* element : frameworkRead.getChildIterator())
        {
            if (element->isTextElement())
                continue;

            if (child >= expatRead.children.size() || ! sameElements (expatRead.children[child++], *element))
                return false;
        }

        return child == expatRead.children.size();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFrameworkOnce();
    const auto text = textFromBytes (data, size);

    XmlDocumentGate::Outline expatRead;

    if (! XmlDocumentGate::admits (text.toRawUTF8(), text.getNumBytesAsUTF8(), expatRead))
        return 0;

    const auto xml = juce::parseXML (text);
    fuzzCheck (xml != nullptr);
    fuzzCheck (sameElements (expatRead, *xml));

    if (const auto document = PluginState::parseDocument (text))
    {
        auto tree = juce::ValueTree::fromXml (*document);
        PluginState::removePresetBookkeeping (tree);
        const auto written = PluginState::toSingleLineText (tree);

        const auto reread = PluginState::parseDocument (written);
        fuzzCheck (reread != nullptr);
        fuzzCheck (PluginState::toSingleLineText (juce::ValueTree::fromXml (*reread)) == written);
        (void)PluginState::readInteger (document->getStringAttribute (PluginState::currentPresetProperty));
        (void)PluginState::readFlag (document->getStringAttribute (PluginState::editedProperty));
        (void)PluginState::readNumber (document->getStringAttribute (PluginState::valueProperty));
    }

    return 0;
}
