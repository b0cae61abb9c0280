#include "processor/PluginState.h"

#include "processor/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace PluginState
{
    namespace
    {
        constexpr juce::uint32 envelopeMagic = 0x21324356;
        constexpr size_t envelopeOverhead = 9; // magic, length, and the closing zero byte

        juce::XmlElement::TextFormat storedTextFormat()
        {
            return juce::XmlElement::TextFormat().singleLine().withoutHeader();
        }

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
                    p = skipPast (p + 2, end, ">");
                else if (startsWith (p, end, "<?"))
                    return scanProcessingInstruction();
                else if (startsWith (p, end, "</"))
                    closeElement();
                else
                    return scanOpeningTag();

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

        /** Whether the text is fit for the framework's parser: not nested too deeply, no
            document type, no processing instruction inside an element, and only references
            the parser reads safely. */
        bool isSafeToParse (const juce::String& text)
        {
            const auto* begin = text.toRawUTF8();
            return ParserHazardScan (begin, begin + text.getNumBytesAsUTF8()).isSafe();
        }

        /** XML forbids naming an attribute twice in one tag, but the framework's parser keeps
            both, and a tree built from them would store one value and act on the other. */
        bool hasRepeatedAttributes (const juce::XmlElement& element)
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
    }

    std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
    {
        if (! isSafeToParse (text))
            return {};

        auto xml = juce::parseXML (text);

        if (xml == nullptr || hasRepeatedAttributes (*xml))
            return {};

        return xml;
    }

    void writeEnvelope (const juce::ValueTree& state, juce::MemoryBlock& destination)
    {
        destination.reset();

        // The framework's own envelope writer adds an XML declaration, which stored states
        // have never carried.
        {
            juce::MemoryOutputStream out (destination, false);
            out.writeInt (static_cast<int> (envelopeMagic));
            out.writeInt (0);

            if (const auto xml = state.createXml())
                xml->writeTo (out, storedTextFormat());

            out.writeByte (0);
        }

        const auto textLength = static_cast<juce::uint32> (destination.getSize() - envelopeOverhead);
        auto* lengthField = static_cast<juce::uint8*> (destination.getData()) + 4;

        for (int i = 0; i < 4; ++i)
            lengthField[i] = static_cast<juce::uint8> (textLength >> (8 * i));
    }

    std::unique_ptr<juce::XmlElement> readEnvelope (const void* data, int sizeInBytes)
    {
        constexpr int headerSize = 8;

        if (data == nullptr || sizeInBytes <= headerSize)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != envelopeMagic)
            return {};

        // Read as signed: a length with the top bit set is no length at all.
        const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

        if (declaredLength <= 0)
            return {};

        const auto textLength = std::min (declaredLength, sizeInBytes - headerSize);
        return parseDocument (Utf8Text::fromUntrustedBytes (bytes + headerSize, static_cast<size_t> (textLength)));
    }

    juce::String toSingleLineText (const juce::ValueTree& state)
    {
        if (const auto xml = state.createXml())
            return xml->toString (storedTextFormat());

        return {};
    }

    void formatParameterValues (juce::ValueTree& state)
    {
        constexpr int digitsAfterPoint = 20;

        for (auto child : state)
        {
            const auto& value = child.getProperty (valueProperty);

            if (value.isDouble() || value.isInt() || value.isInt64())
                child.setProperty (valueProperty, juce::String (static_cast<double> (value), digitsAfterPoint), nullptr);
        }
    }

    int readInteger (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        constexpr auto limit = static_cast<juce::int64> (std::numeric_limits<int>::max()) + 1;
        juce::int64 magnitude = 0;

        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
            magnitude = std::min (limit, magnitude * 10 + static_cast<juce::int64> (c - '0'));

        const auto value = negative ? -magnitude : magnitude;
        return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max(),
                                                            value));
    }

    bool readFlag (const juce::String& text)
    {
        const auto trimmed = text.trim();
        return readInteger (text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
    }

    namespace
    {
        // The framework's number reader sums exponent digits in an int without a bound; a
        // longer run of them overflows. No real value needs more than three.
        constexpr int maximumExponentDigits = 6;

        /** Where the exponent's digits start and end, when the text has an outsized exponent. */
        bool findOutsizedExponent (const juce::String& text, int& exponentMarker)
        {
            exponentMarker = text.indexOfAnyOf ("eE");

            if (exponentMarker < 0)
                return false;

            auto p = text.getCharPointer() + exponentMarker + 1;

            if (*p == '+' || *p == '-')
                ++p;

            while (*p == '0')
                ++p;

            int digits = 0;

            for (; p.isDigit(); ++p)
                ++digits;

            return digits > maximumExponentDigits;
        }

        /** The value an outsized exponent stands for: an infinity or a zero with the mantissa's sign. */
        double valueOfOutsizedNumber (const juce::String& text, int exponentMarker)
        {
            const double mantissa = text.substring (0, exponentMarker).getDoubleValue();
            const auto afterMarker = text.substring (exponentMarker + 1).trimStart();
            const bool negativeExponent = afterMarker.startsWithChar ('-');

            if (mantissa == 0.0 || std::isnan (mantissa))
                return mantissa;

            return std::copysign (negativeExponent ? 0.0 : std::numeric_limits<double>::infinity(), mantissa);
        }
    }

    void sanitiseParameterValues (juce::ValueTree& state, const juce::StringArray& parameterIds)
    {
        // Every child naming a parameter is read by the framework as the tree is connected, the
        // repeats of a parameter's first child included.
        for (auto child : state)
        {
            if (! child.hasProperty (valueProperty) || ! parameterIds.contains (child.getProperty (idProperty).toString()))
                continue;

            const auto text = child.getProperty (valueProperty).toString();
            int exponentMarker = 0;

            if (findOutsizedExponent (text, exponentMarker))
                child.setProperty (valueProperty, valueOfOutsizedNumber (text, exponentMarker), nullptr);

            if (std::isnan (static_cast<double> (child.getProperty (valueProperty))))
                child.removeProperty (valueProperty, nullptr);
        }
    }

    void removePresetBookkeeping (juce::ValueTree& state)
    {
        state.removeProperty (editedProperty, nullptr);
        state.removeProperty (currentPresetProperty, nullptr);
    }
}
