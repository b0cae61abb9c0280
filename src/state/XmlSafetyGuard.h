#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Stands between text from outside (a host's chunk, a preset file's contents) and the
    framework's XML parser, which trusts what it reads: it recurses once per level of nesting,
    expands document types, loops on some processing instructions and steps past the end of
    some character references. Only text that cannot harm it reaches it.
*/
class XmlSafetyGuard
{
public:
    /** The document in the text; null when it is not well-formed XML, or is nested deeper or
        declared more elaborately than any state could be, or names an attribute twice. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

private:
    /** Whether the text is fit for the framework's parser: not nested too deeply, no
        document type, no processing instruction inside an element, and only references
        the parser reads safely. */
    static bool isSafeToParse (const juce::String& text);

    /** XML forbids naming an attribute twice in one tag, but the framework's parser keeps
        both, and a tree built from them would store one value and act on the other. */
    static bool hasRepeatedAttributes (const juce::XmlElement& element);
};
