// State through the host's chunk requests: what the host stores is the processor's state document
// in its envelope, for a bank and a program alike, and what it hands back is restored.

#include "Vst2Effect.h"
#include "Vst2Library.h"

#include "processor/HushlineAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
    // The document that a new instance stores: both parameters at their defaults, written with
    // twenty decimals, the edited flag at 0 and preset 0.
    constexpr const char* newInstanceState =
        R"(<Hushline isEdited="0" currentPreset="0"><PARAM id="threshold" value="0.50000000000000000000"/>)"
        R"(<PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)";

    // Builds an envelope: four fixed bytes, the text's length as 32 bits with the low byte first,
    // the text, then a zero. For a 10-character text that is 4 + 4 + 10 + 1 = 19 bytes, with the
    // length bytes 10, 0, 0, 0.
    std::vector<char> envelope (const std::string& text)
    {
        const auto length = static_cast<std::uint32_t> (text.size());
        std::vector<char> bytes { 0x56, 0x43, 0x32, 0x21 };

        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<char> ((length >> shift) & 0xffu));

        bytes.insert (bytes.end(), text.begin(), text.end());
        // The terminator comes after the text and is not counted in the length.
        bytes.push_back (0);
        return bytes;
    }

    // The processor's own state bytes, for comparing with what the client hands the host.
    std::vector<char> stateOf (HushlineAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto* bytes = static_cast<const char*> (block.getData());
        return { bytes, bytes + block.getSize() };
    }

    struct ChunkKind
    {
        const char* name;
        bool programOnly;
    };

    // Each kind's flag goes to getChunk and setChunk as the program-only choice.
    constexpr ChunkKind chunkKinds[] { { "bank", false }, { "program", true } };
}

TEST (Vst2State, ChunkOfANewInstanceIsTheEnvelopedStateDocument)
{
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    HushlineAudioProcessor reference;

    for (const auto& kind : chunkKinds)
    {
        SCOPED_TRACE (kind.name);
        const auto chunk = effect.getChunk (kind.programOnly);

        // Both expectations together show that the client passes the processor's state through
        // unchanged.
        EXPECT_EQ (chunk, envelope (newInstanceState));
        EXPECT_EQ (chunk, stateOf (reference));
    }
}

TEST (Vst2State, ChunkHandedBackRestoresParametersPresetAndEditedFlag)
{
    // Values already in the parameters' own text form stay as written, so the document comes
    // back as it went in, with the bookkeeping attributes in their fixed order.
    const std::string stored = R"(<Hushline isEdited="1" currentPreset="3"><PARAM id="threshold" value="0.25"/>)"
                               R"(<PARAM id="is_on" value="0"/></Hushline>)";

    for (const auto& kind : chunkKinds)
    {
        SCOPED_TRACE (kind.name);
        // A new instance for each kind, so nothing restored for the bank carries over into the
        // program case.
        const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
        ASSERT_TRUE (effect.isValid());
        HushlineAudioProcessor reference;

        // The same envelope goes to the client and to a reference processor, whose state then
        // serves as the expected read-back.
        effect.setChunk (envelope (stored), kind.programOnly);
        const auto referenceChunk = envelope (stored);
        reference.setStateInformation (referenceChunk.data(), static_cast<int> (referenceChunk.size()));

        EXPECT_EQ (effect.getParameter (0), 0.25f);
        EXPECT_EQ (effect.getParameter (1), 0.0f);
        EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamDisplay, 1), "Off");

        // Whichever kind restored the state, both kinds must read it back identically.
        for (const auto& readBack : chunkKinds)
        {
            EXPECT_EQ (effect.getChunk (readBack.programOnly), envelope (stored)) << readBack.name;
            EXPECT_EQ (effect.getChunk (readBack.programOnly), stateOf (reference)) << readBack.name;
        }
    }
}

TEST (Vst2State, HostChangesAfterARestoreMarkThePresetEdited)
{
    const std::string stored = R"(<Hushline isEdited="0" currentPreset="7"><PARAM id="threshold" value="0.25"/>)"
                               R"(<PARAM id="is_on" value="1"/></Hushline>)";
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());

    effect.setChunk (envelope (stored), false);
    effect.setParameter (0, 0.75f);

    const auto chunk = effect.getChunk (false);
    // Strips the eight header bytes and the trailing zero to leave the document text.
    const std::string text (chunk.begin() + 8, chunk.end() - 1);
    EXPECT_EQ (text, R"(<Hushline isEdited="1" currentPreset="7"><PARAM id="threshold" value="0.75000000000000000000"/>)"
                     R"(<PARAM id="is_on" value="1"/></Hushline>)");
}

TEST (Vst2State, ChunksThatAreNotOurStateChangeNothing)
{
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    // Moves a parameter away from its default first, so a chunk that reset the state would show.
    effect.setParameter (0, 0.2f);
    const auto before = effect.getChunk (false);

    // An empty chunk, eight bytes with no document, an enveloped document under another root
    // element, and a document cut off mid-attribute.
    const std::vector<std::vector<char>> foreign {
        {},
        { 1, 2, 3, 4, 5, 6, 7, 8 },
        envelope ("<Other><PARAM id=\"threshold\" value=\"0.9\"/></Other>"),
        envelope ("<Hushline><PARAM id="),
    };

    for (const auto& chunk : foreign)
    {
        effect.setChunk (chunk, false);
        // After each chunk, the state and the parameter must be exactly as they were before.
        EXPECT_EQ (effect.getChunk (false), before);
        EXPECT_EQ (effect.getParameter (0), 0.2f);
    }
}
