#include "state/PluginState.h"

#include "state/Utf8Text.h"
#include "state/XmlSafetyGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PluginState
{
    namespace
    {
        constexpr juce::uint32 envelopeMagic = 0x21324356;
        constexpr int digitsAfterPoint = 20;
        constexpr size_t envelopeOverhead = 9; // magic, length, and the closing zero byte

        juce::XmlElement::TextFormat storedTextFormat()
        {
            return juce::XmlElement::TextFormat().singleLine().withoutHeader();
        }

        /** A state holds no text between its tags, and the framework's trees have no place for
            any: they would leave it out, and assert that they did. */
        void removeTextElements (juce::XmlElement& element)
        {
            element.deleteAllTextElements();

            for (auto* child : element.getChildIterator())
                removeTextElements (*child);
        }
    }

    std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
    {
        auto xml = XmlSafetyGuard::parse (text);

        if (xml != nullptr)
            removeTextElements (*xml);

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

    double readBackAsStored (double value)
    {
        return juce::String (value, digitsAfterPoint).getDoubleValue();
    }

    void formatParameterValues (juce::ValueTree& state)
    {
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
