#include "processor/PluginState.h"

#include <limits>

namespace PluginState
{
    void writeEnvelope (const juce::ValueTree& state, juce::MemoryBlock& destination)
    {
        if (const auto xml = state.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, destination);
        else
            destination.reset();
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
            return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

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
