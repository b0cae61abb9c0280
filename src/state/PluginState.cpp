#include "state/PluginState.h"

#include "state/Utf8Text.h"
#include "state/XmlDocumentGate.h"

#include <algorithm>
#include <charconv>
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
        auto xml = XmlDocumentGate::parse (text);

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

    namespace
    {
        /** Whether a decimal number that no double can hold is beyond the largest one rather
            than below the smallest: where its first significant digit stands, counted from the
            point, plus its exponent. The text starts at the digits, past any sign. */
        bool isBeyondTheLargest (const char* p, const char* end)
        {
            const auto isDigit = [&end] (const char* c) { return c != end && *c >= '0' && *c <= '9'; };

            // The number is 0.d... times ten to this position: 3 for "123.4", -2 for "0.00123".
            juce::int64 position = 0;
            bool significant = false;

            for (; isDigit (p); ++p)
            {
                significant = significant || *p != '0';
                position += significant ? 1 : 0;
            }

            if (p != end && *p == '.')
            {
                for (++p; isDigit (p); ++p)
                {
                    if (! significant && *p == '0')
                        --position;

                    significant = significant || *p != '0';
                }
            }

            juce::int64 exponent = 0;

            if (p != end && (*p == 'e' || *p == 'E'))
            {
                ++p;
                const bool negative = p != end && *p == '-';
                p += (p != end && (*p == '-' || *p == '+')) ? 1 : 0;

                for (; p != end && *p >= '0' && *p <= '9'; ++p)
                    exponent = std::min<juce::int64> (exponent * 10 + (*p - '0'), 1'000'000'000);

                exponent = negative ? -exponent : exponent;
            }

            return significant && position + exponent > 0;
        }

        /** 20 digits after the point: the form stored values have always had. */
        juce::String storedNumberText (double value)
        {
            return juce::String (value, digitsAfterPoint);
        }

        float valueTaken (const juce::RangedAudioParameter& parameter, double number)
        {
            return parameter.convertFrom0to1 (parameter.convertTo0to1 (static_cast<float> (number)));
        }

        const juce::RangedAudioParameter* findParameter (const juce::Array<juce::RangedAudioParameter*>& parameters,
                                                         const juce::var& id)
        {
            for (const auto* parameter : parameters)
                if (id.isString() && parameter->paramID == id.toString())
                    return parameter;

            return nullptr;
        }

        /** A child without a value keeps its parameter at the default without the framework
            writing that value back; the stored state lists it all the same. */
        void writeMissingParameterValues (juce::ValueTree& tree, const juce::Array<juce::RangedAudioParameter*>& parameters)
        {
            for (auto child : tree)
                if (const auto* parameter = findParameter (parameters, child.getProperty (idProperty)))
                    if (! child.hasProperty (valueProperty))
                        child.setProperty (valueProperty, static_cast<double> (parameter->convertFrom0to1 (parameter->getValue())),
                                           nullptr);
        }

        /** Numbers become text: the text a value came in while it still names the value, the
            stored form otherwise. A text names the float it reads as, so a value a document
            gave keeps its text, and a save and a restore never move it: twenty digits after the
            point leave a value close to zero too few digits to come back as itself. */
        void writeValueTexts (juce::ValueTree& tree, const DocumentRemainder& remainder,
                              const juce::Array<juce::RangedAudioParameter*>& parameters)
        {
            for (auto child : tree)
            {
                const auto& value = child.getProperty (valueProperty);

                if (! (value.isDouble() || value.isInt() || value.isInt64()))
                    continue;

                const auto number = static_cast<double> (value);
                const auto* parameter = findParameter (parameters, child.getProperty (idProperty));
                const auto cameIn = parameter != nullptr ? remainder.getValueText (parameter->paramID) : juce::String();
                const bool textNamesValue = cameIn.isNotEmpty()
                    && static_cast<float> (readNumber (cameIn)) == static_cast<float> (number);

                child.setProperty (valueProperty, textNamesValue ? cameIn : storedNumberText (number), nullptr);
            }
        }
    }

    double readNumber (const juce::String& text)
    {
        const std::string utf8 = text.toStdString();
        const char* p = utf8.data();
        const char* const end = p + utf8.size();

        while (p != end && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        // The reader takes a minus sign itself, but no plus sign.
        const bool negative = p != end && *p == '-';
        p += (p != end && (*p == '-' || *p == '+')) ? 1 : 0;

        double magnitude = 0.0;
        const auto [last, error] = std::from_chars (p, end, magnitude, std::chars_format::general);

        if (error == std::errc::invalid_argument || last == p)
            return 0.0;

        if (error == std::errc::result_out_of_range)
            magnitude = isBeyondTheLargest (p, end) ? std::numeric_limits<double>::infinity() : 0.0;

        return negative ? -magnitude : magnitude;
    }

    RestoredState readState (const juce::XmlElement& document, const juce::Array<juce::RangedAudioParameter*>& parameters)
    {
        RestoredState restored;
        auto& tree = restored.parameterTree;
        tree = juce::ValueTree::fromXml (document);

        restored.edited = readFlag (tree.getProperty (editedProperty).toString());
        restored.currentPresetId = readInteger (tree.getProperty (currentPresetProperty).toString());
        removePresetBookkeeping (tree);

        juce::StringArray named;
        juce::Array<juce::ValueTree> kept;

        for (int index = 0; index < tree.getNumChildren(); ++index)
        {
            auto child = tree.getChild (index);
            const auto* parameter = findParameter (parameters, child.getProperty (idProperty));

            if (parameter != nullptr && named.contains (parameter->paramID))
            {
                restored.remainder.keepRepeat (index, child);
                continue;
            }

            kept.add (child);

            if (parameter == nullptr)
                continue;

            named.add (parameter->paramID);

            if (! child.hasProperty (valueProperty))
                continue;

            const auto text = child.getProperty (valueProperty).toString();
            const auto number = readNumber (text);
            restored.remainder.keepValueText (parameter->paramID, text);

            // A value that is not a number has no place in a range: the default stands in.
            if (std::isnan (number))
                child.removeProperty (valueProperty, nullptr);
            else
                child.setProperty (valueProperty, static_cast<double> (valueTaken (*parameter, number)), nullptr);
        }

        // Taken out all at once: one by one, a document of a hundred thousand repeats would move
        // the rest of the children along for each of them.
        if (kept.size() < tree.getNumChildren())
        {
            tree.removeAllChildren (nullptr);

            for (const auto& child : kept)
                tree.appendChild (child, nullptr);
        }

        for (const auto* parameter : parameters)
        {
            if (! named.contains (parameter->paramID))
            {
                juce::ValueTree child (parameterType);
                child.setProperty (idProperty, parameter->paramID, nullptr);
                tree.appendChild (child, nullptr);
            }
        }

        return restored;
    }

    void writeHostState (juce::ValueTree parameterTree, const DocumentRemainder& remainder, bool edited, int currentPresetId,
                         const juce::Array<juce::RangedAudioParameter*>& parameters, juce::MemoryBlock& destination)
    {
        writeMissingParameterValues (parameterTree, parameters);
        writeValueTexts (parameterTree, remainder, parameters);
        remainder.insertRepeatsInto (parameterTree);
        parameterTree.setProperty (editedProperty, edited, nullptr);
        parameterTree.setProperty (currentPresetProperty, currentPresetId, nullptr);
        writeEnvelope (parameterTree, destination);
    }
}
