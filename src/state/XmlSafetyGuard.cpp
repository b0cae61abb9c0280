#include "state/XmlSafetyGuard.h"

#include <algorithm>
#include <cstring>

namespace
{
    bool startsWith (const char* p, const char* end, const char* word)
    {
        const auto length = static_cast<std::ptrdiff_t> (std::strlen (word));
        return end - p >= length && std::memcmp (p, word, static_cast<size_t> (length)) == 0;
    }

    /** Just after the first occurrence of the terminator, or the end when there is none. */
    const char* skipPast (const char* from, const char* end, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        const auto* found = std::search (from, end, terminator, terminator + length);
        return found == end ? end : found + length;
    }

    /** Whether the reference starting at p (just after its "&") is one the framework reads
        safely: a predefined entity, or a character number ended by ";" that names a
        character. An unended hexadecimal one makes it step past the end of the text. */
    bool isWellFormedReference (const char* p, const char* end)
    {
        for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (p, end, entity))
                return true;

        if (p == end || *p != '#')
            return false;

        ++p;
        const bool hexadecimal = p != end && (*p == 'x' || *p == 'X');

        if (hexadecimal)
            ++p;

        juce::int64 code = 0;
        int digits = 0;

        for (; p != end && *p != ';'; ++p, ++digits)
        {
            const int digit = hexadecimal ? juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*p))
                                          : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (digit < 0 || digits >= 8)
                return false;

            code = code * (hexadecimal ? 16 : 10) + digit;
        }

        const bool surrogate = code >= 0xd800 && code <= 0xdfff;
        return p != end && digits > 0 && code > 0 && code <= 0x10ffff && ! surrogate;
    }

    /** Walks a document the way the framework's parser reads it, looking only for what
        harms that parser. Comments and character-data sections are skipped whole: the
        parser reads nothing inside them, so a "&" or "<?" there is harmless text. */
    class ParserHazardScan
    {
    public:
        ParserHazardScan (const char* begin, const char* endOfText) : p (begin), end (endOfText) {}

        bool isSafe()
        {
            while (p < end)
            {
                if (*p == '&')
                {
                    if (! isWellFormedReference (++p, end))
                        return false;
                }
                else if (*p == '<')
                {
                    if (! scanMarkup())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            return true;
        }

    private:
        // Stored documents are two levels deep. The framework's parser recurses once per
        // level, so a hostile chunk nested a hundred thousand deep would exhaust the stack.
        static constexpr int maximumNesting = 64;

        bool scanMarkup()
        {
            if (startsWith (p, end, "<!--"))
                p = skipPast (p + 4, end, "-->");
            else if (startsWith (p, end, "<![CDATA["))
                p = skipPast (p + 9, end, "]]>");
            else if (startsWith (p, end, "<!DOCTYPE"))
                return false; // entity definitions could expand without bound
            else if (startsWith (p, end, "<!"))
                return scanDeclaration();
            else if (startsWith (p, end, "<?"))
                return scanProcessingInstruction();
            else if (startsWith (p, end, "</"))
                closeElement();
            else
                return scanOpeningTag();

            return true;
        }

        bool scanDeclaration()
        {
            // Before the root a declaration is skipped whole; inside an element the framework's
            // parser reads "<!" as a tag without a name, and then reads what follows it, a
            // processing instruction included. A state has none there.
            if (insideRoot)
                return false;

            p = skipPast (p + 2, end, ">");
            return true;
        }

        bool scanProcessingInstruction()
        {
            // The framework's parser loops for ever on a processing instruction followed by
            // text inside an element; a state has none once its root has begun.
            if (insideRoot)
                return false;

            p = skipPast (p + 2, end, "?>");
            return true;
        }

        void closeElement()
        {
            depth = std::max (0, depth - 1);
            p = skipPast (p + 2, end, ">");
        }

        bool scanOpeningTag()
        {
            insideRoot = true;
            ++p;
            char quote = 0;
            char previous = 0;

            for (; p < end; ++p)
            {
                if (*p == '&')
                {
                    if (! isWellFormedReference (p + 1, end))
                        return false;
                }
                else if (*p == '<' && p + 1 < end && p[1] == '?')
                {
                    return false; // even inside a broken tag
                }
                else if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                {
                    quote = *p;
                }
                else if (*p == '>')
                {
                    ++p;
                    return previous == '/' || ++depth <= maximumNesting;
                }

                previous = *p;
            }

            return true;
        }

        const char* p;
        const char* const end;
        int depth = 0;
        bool insideRoot = false;
    };
}

std::unique_ptr<juce::XmlElement> XmlSafetyGuard::parse (const juce::String& text)
{
    if (! isSafeToParse (text))
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr || hasRepeatedAttributes (*xml))
        return {};

    return xml;
}

bool XmlSafetyGuard::isSafeToParse (const juce::String& text)
{
    const auto* begin = text.toRawUTF8();
    return ParserHazardScan (begin, begin + text.getNumBytesAsUTF8()).isSafe();
}

bool XmlSafetyGuard::hasRepeatedAttributes (const juce::XmlElement& element)
{
    // Sorted, so that a tag with a hundred thousand attributes costs no more than sorting them.
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    names.sort (false);

    for (int i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            return true;

    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttributes (*child))
            return true;

    return false;
}
