#include "state/XmlDocumentGate.h"

#include <expat.h>

#include <limits>
#include <string>
#include <string_view>

namespace
{
    bool isXmlWhiteSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    /** The numbered character reference that starts at text[start] ("&#" then decimal digits, or
        "&#x" then hexadecimal ones, then ";"), as its code and length; a length of 0 when there
        is none there. */
    size_t readCharacterReference (std::string_view text, size_t start, unsigned long& code)
    {
        if (text.compare (start, 2, "&#") != 0)
            return 0;

        size_t position = start + 2;
        const bool hexadecimal = position < text.size() && text[position] == 'x';
        position += hexadecimal ? 1 : 0;
        const size_t firstDigit = position;
        code = 0;

        for (; position < text.size() && position - firstDigit < 8; ++position)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[position]));

            if (digit < 0 || (! hexadecimal && digit > 9))
                break;

            code = code * (hexadecimal ? 16u : 10u) + static_cast<unsigned long> (digit);
        }

        if (position == firstDigit || position >= text.size() || text[position] != ';')
            return 0;

        return position + 1 - start;
    }

    /** XML forbids most control characters even as references, yet the framework writes any it
        finds in an attribute as one ("&#24;"), so a state we wrote may hold them. For expat's
        reading they become references to a space ("&#32;"), which changes nothing of the
        document's structure: one reference stands wherever the other may. */
    std::string withControlCharacterReferencesAsSpaces (std::string_view text)
    {
        std::string result;
        result.reserve (text.size());
        size_t copiedUpTo = 0;

        for (auto ampersand = text.find ('&'); ampersand != std::string_view::npos; ampersand = text.find ('&', ampersand + 1))
        {
            unsigned long code = 0;
            const auto length = readCharacterReference (text, ampersand, code);

            if (length > 0 && code > 0 && code < 0x20 && ! isXmlWhiteSpace (static_cast<char> (code)))
            {
                result.append (text.substr (copiedUpTo, ampersand - copiedUpTo)).append ("&#32;");
                copiedUpTo = ampersand + length;
            }
        }

        return result.append (text.substr (copiedUpTo));
    }
}

/** Expat's reading of one document, stopped at the first thing the gate refuses. */
class XmlDocumentGate::ExpatCheck
{
public:
    explicit ExpatCheck (Outline* outlineToFill)
        // Naming the encoding makes expat read the bytes as the UTF-8 they are, whatever the
        // document's declaration claims, as the framework does.
        : parser (XML_ParserCreate ("UTF-8")), outline (outlineToFill)
    {
        if (parser == nullptr)
            return;

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, elementStarted, elementEnded);
        XML_SetProcessingInstructionHandler (parser, processingInstruction);
        XML_SetStartDoctypeDeclHandler (parser, documentTypeStarted);
        XML_SetEntityDeclHandler (parser, entityDeclared);
    }

    ~ExpatCheck()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    bool admits (const std::string& text)
    {
        if (parser == nullptr || text.size() > static_cast<size_t> (std::numeric_limits<int>::max()))
            return false;

        const auto status = XML_Parse (parser, text.data(), static_cast<int> (text.size()), XML_TRUE);
        return status == XML_STATUS_OK && ! refused;
    }

private:
    static ExpatCheck& from (void* userData) { return *static_cast<ExpatCheck*> (userData); }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static void XMLCALL elementStarted (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& check = from (userData);
        check.rootStarted = true;

        if (++check.depth > maximumDepth || ! namesAreAscii (name, attributes))
            check.refuse();
        else if (check.outline != nullptr)
            check.addToOutline (name, attributes);
    }

    /** Which characters beyond ASCII the framework's parser takes into a name depends on the
        process's locale, which the host sets; our documents name everything in ASCII. */
    static bool namesAreAscii (const XML_Char* name, const XML_Char** attributes)
    {
        const auto isAscii = [] (const XML_Char* text) {
            for (; *text != 0; ++text)
                if (static_cast<unsigned char> (*text) >= 0x80)
                    return false;

            return true;
        };

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            if (! isAscii (*attribute))
                return false;

        return isAscii (name);
    }

    static void XMLCALL elementEnded (void* userData, const XML_Char*)
    {
        auto& check = from (userData);
        --check.depth;

        if (! check.openElements.empty())
            check.openElements.pop_back();
    }

    void addToOutline (const XML_Char* name, const XML_Char** attributes)
    {
        auto& element = openElements.empty() ? *outline : openElements.back()->children.emplace_back();
        element.name = name;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            element.attributes.emplace_back (attribute[0], attribute[1]);

        openElements.push_back (&element);
    }

    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        auto& check = from (userData);

        if (check.rootStarted)
            check.refuse();
    }

    static void XMLCALL documentTypeStarted (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        from (userData).refuse();
    }

    static void XMLCALL entityDeclared (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                        const XML_Char*, const XML_Char*, const XML_Char*)
    {
        from (userData).refuse();
    }

    XML_Parser parser;
    Outline* const outline;
    // Only while an outline is filled in: an element's children are added before it ends, and
    // none is added once it has, so the pointers stay valid.
    std::vector<Outline*> openElements;
    int depth = 0;
    bool rootStarted = false;
    bool refused = false;

    JUCE_DECLARE_NON_COPYABLE (ExpatCheck)
};

namespace
{
    /** Text the framework's parser reads nothing from, though expat would: it takes a byte-order
        mark for the start of text before the root, and finds no document. */
    bool startsWithByteOrderMark (const char* utf8, size_t numBytes)
    {
        return numBytes >= 3 && std::string_view (utf8, 3) == "\xef\xbb\xbf";
    }
}

bool XmlDocumentGate::admits (const char* utf8, size_t numBytes)
{
    return check (utf8, numBytes, nullptr);
}

bool XmlDocumentGate::admits (const char* utf8, size_t numBytes, Outline& outline)
{
    outline = {};
    return check (utf8, numBytes, &outline);
}

bool XmlDocumentGate::check (const char* utf8, size_t numBytes, Outline* outline)
{
    if (utf8 == nullptr || numBytes > maximumBytes || startsWithByteOrderMark (utf8, numBytes))
        return false;

    return ExpatCheck (outline).admits (withControlCharacterReferencesAsSpaces (std::string_view (utf8, numBytes)));
}

std::unique_ptr<juce::XmlElement> XmlDocumentGate::parse (const juce::String& text)
{
    if (! admits (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return {};

    return juce::parseXML (text);
}
