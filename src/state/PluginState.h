#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "state/DocumentRemainder.h"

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

    /** Leading white space, an optional sign, then decimal digits; 0 without digits. Values
        beyond the int range are limited to it. */
    int readInteger (const juce::String& text);

    /** True for a non-zero integer, or for "true" or "yes" in any letter case. */
    bool readFlag (const juce::String& text);

    /** A value's text read as the number it names, correctly rounded: leading white space, an
        optional sign, then the longest decimal number there ("inf" and "nan" included); 0 when
        there is none. A number beyond the double range is the infinity or zero it tends to. */
    double readNumber (const juce::String& text);

    /** Takes "isEdited" and "currentPreset" off the root, whether present or not. */
    void removePresetBookkeeping (juce::ValueTree& state);

    /** A restored document as a processor takes it. */
    struct RestoredState
    {
        /** The tree the parameters connect to: the document's root with the first child naming
            each parameter, its value the number the parameter takes (none for its default), and
            a child holding only the id for a parameter the document leaves out. */
        juce::ValueTree parameterTree;
        DocumentRemainder remainder;
        bool edited = false;
        int currentPresetId = 0;
    };

    /** Reads a state document for the given parameters: each takes the value of the first
        child that names it, whatever that child's tag, limited to its range. */
    RestoredState readState (const juce::XmlElement& document, const juce::Array<juce::RangedAudioParameter*>& parameters);

    /** Writes the host's copy of a state into the envelope: the parameter tree with every
        value (a value text kept where its number is still the parameter's value, 20 digits
        after the point otherwise), the remainder's repeats back in place, and the bookkeeping. */
    void writeHostState (juce::ValueTree parameterTree, const DocumentRemainder& remainder, bool edited, int currentPresetId,
                         const juce::Array<juce::RangedAudioParameter*>& parameters, juce::MemoryBlock& destination);
}
