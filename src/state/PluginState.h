#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The stored form of a processor's state.

    The document is the parameter tree ("Hushline" with one "PARAM" child per parameter); the
    host's copy carries two more root attributes, "isEdited" and "currentPreset", which preset
    contents never do. The host's copy travels in the framework's XML envelope: magic 0x21324356,
    a little-endian length, the UTF-8 text and a zero byte.
*/
namespace PluginState
{
    inline constexpr const char* stateType = "Hushline";
    inline constexpr const char* editedProperty = "isEdited";
    inline constexpr const char* currentPresetProperty = "currentPreset";
    inline constexpr const char* parameterType = "PARAM";
    inline constexpr const char* idProperty = "id";
    inline constexpr const char* valueProperty = "value";

    /** Writes the document on one line, without an XML declaration, into the envelope. */
    void writeEnvelope (const juce::ValueTree& state, juce::MemoryBlock& destination);

    /** Parses a document's text; null when it is not well-formed XML, or is nested deeper or
        declared more elaborately than any state could be. */
    std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

    /** The document inside an envelope, or null when the bytes hold none. */
    std::unique_ptr<juce::XmlElement> readEnvelope (const void* data, int sizeInBytes);

    /** The document as one line of text without declaration, as preset contents store it. */
    juce::String toSingleLineText (const juce::ValueTree& state);

    /** Writes every numeric parameter value with 20 digits after the point, the form our
        states have always had; values that arrived as text keep the text they came with. */
    void formatParameterValues (juce::ValueTree& state);

    /** The number a value reads back as once written the way the stored state writes it. */
    double readBackAsStored (double value);

    /** Leading white space, an optional sign, then decimal digits; 0 without digits. Values
        beyond the int range are limited to it. */
    int readInteger (const juce::String& text);

    /** True for a non-zero integer, or for "true" or "yes" in any letter case. */
    bool readFlag (const juce::String& text);

    /** Makes the values of the children that name a parameter safe for the framework to read
        (other children are left as they came): a value that reads as "not a number" has no place
        in a range, so its parameter takes its default instead; a number whose exponent has
        more digits than any real value becomes the infinity or zero it stands for (and is then
        limited to the range like any other value). */
    void sanitiseParameterValues (juce::ValueTree& state, const juce::StringArray& parameterIds);

    /** Takes "isEdited" and "currentPreset" off the root, whether present or not. */
    void removePresetBookkeeping (juce::ValueTree& state);
}
