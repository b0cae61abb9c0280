#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** Stands between text from outside (a host's chunk, a preset file's contents) and the
    framework's XML parser, which trusts what it reads: it recurses once per level of nesting,
    expands document types, loops on some processing instructions and steps past the end of
    some character references.

    Whether a text may pass is decided by expat, a parser written and fuzzed for hostile input,
    not by a second reading of the framework's grammar: only a document that expat finds
    well-formed, and within the bounds below, ever reaches the framework's parser.
*/
class XmlDocumentGate
{
public:
    /** Stored documents are two levels deep. Each level costs the framework's parser and the
        trees built from its result a few hundred bytes of stack; this many stay well inside
        the smallest stack a host's worker thread has. */
    static constexpr int maximumDepth = 32;

    /** Far beyond any state, yet a bound on the time and memory a hostile document can take. */
    static constexpr size_t maximumBytes = 16 * 1024 * 1024;

    /** The document in the text, or null when the gate refuses it. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Whether the text may reach the framework's parser: well-formed XML with one root element,
        at most maximumDepth levels deep and maximumBytes long, with no document type (whose
        entities could expand without bound), no processing instruction once the root has begun
        (the framework's parser can loop on one), no attribute named twice in a tag, and names in
        ASCII alone. */
    static bool admits (const char* utf8, size_t numBytes);

    /** An element as expat read it: its name, its attributes in order, its child elements. */
    struct Outline
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<Outline> children;
    };

    /** As admits(), and fills in the elements expat read, so that a test can hold them against
        what the framework's parser makes of the same text. */
    static bool admits (const char* utf8, size_t numBytes, Outline& outline);

private:
    class ExpatCheck;

    /** Both forms of admits(): the outline is filled in only when one is given. */
    static bool check (const char* utf8, size_t numBytes, Outline* outline);
};
