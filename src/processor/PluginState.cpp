#include "processor/PluginState.h"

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
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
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

    void removePresetBookkeeping (juce::ValueTree& state)
    {
        state.removeProperty (editedProperty, nullptr);
        state.removeProperty (currentPresetProperty, nullptr);
    }
}
