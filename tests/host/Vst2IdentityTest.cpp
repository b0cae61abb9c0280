// What a host learns when it scans the library: the descriptor, the strings, the answers to its
// queries and capability questions, and the parameters.

#include "Vst2Effect.h"
#include "Vst2Library.h"

#include "processor/HushlineAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Packs the characters big-endian, the first into the top byte: 'F', '2', 's', 'a' are 0x46,
    // 0x32, 0x73, 0x61, giving 0x46327361.
    constexpr int fourCharacterCode (const char (&code)[5])
    {
        return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
    }

    // Looks the export up again in the built library on each call; the default name is the one
    // most tests use.
    Vst2Library::EntryPoint entryPoint (const char* name = "VSTPluginMain")
    {
        return Vst2Library::builtPlugin().findEntryPoint (name);
    }
}

// Both exports must each create their own instance, yet report one identity, so a host reaching
// the plug-in through either export sees the same effect.
TEST (Vst2Identity, BothEntryPointsCreateAnInstanceEach)
{
    const auto& library = Vst2Library::builtPlugin();
    ASSERT_TRUE (library.isLoaded()) << library.getLoadError();

    Vst2Effect fromPluginMain (library.findEntryPoint ("VSTPluginMain"));
    Vst2Effect fromMain (library.findEntryPoint ("main"));

    ASSERT_TRUE (fromPluginMain.isValid());
    ASSERT_TRUE (fromMain.isValid());
    // Compares addresses: two live descriptors must be separate objects, not one shared instance.
    EXPECT_NE (&fromPluginMain.descriptor(), &fromMain.descriptor());
    EXPECT_EQ (fromMain.descriptor().uniqueID, fromPluginMain.descriptor().uniqueID);
}

TEST (Vst2Identity, DescriptorAnnouncesTheEffect)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());
    const auto& descriptor = effect.descriptor();

    EXPECT_EQ (descriptor.magic, fourCharacterCode ("VstP"));
    EXPECT_EQ (descriptor.uniqueID, fourCharacterCode ("F2sa"));
    // Checks the packed value against a literal, so a packing mistake cannot make both sides of
    // the previous check agree.
    EXPECT_EQ (descriptor.uniqueID, 0x46327361);
    EXPECT_EQ (descriptor.version, 0x10000);
    EXPECT_EQ (descriptor.numPrograms, 1);
    EXPECT_EQ (descriptor.numParams, 2);
    EXPECT_EQ (descriptor.numInputs, 2);
    EXPECT_EQ (descriptor.numOutputs, 2);
    EXPECT_EQ (descriptor.initialDelay, 0);
    // Editor, replacing processing and state as chunks; no double precision, not an instrument.
    EXPECT_EQ (descriptor.flags, 0x31);
    EXPECT_NE (descriptor.processReplacing, nullptr);
}

TEST (Vst2Identity, NamesAndNumbersAnswered)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());

    EXPECT_EQ (effect.dispatchForText (Vst2::effGetEffectName), "Stillwave");
    EXPECT_EQ (effect.dispatchForText (Vst2::effGetProductString), "Stillwave");
    EXPECT_EQ (effect.dispatchForText (Vst2::effGetVendorString), "Orvane Audio");

    struct Query
    {
        const char* name;
        int opcode;
        Vst2::VstIntPtr answer;
    };

    // Each query sends only its opcode, with zero index, value and pointer; effIdentify's answer
    // is compared as a four-character code like the descriptor's.
    const Query queries[] {
        { "category (effect)", Vst2::effGetPlugCategory, 1 },
        { "vendor version", Vst2::effGetVendorVersion, 0x10000 },
        { "VST version", Vst2::effGetVstVersion, 2400 },
        { "identify", Vst2::effIdentify, fourCharacterCode ("NvEf") },
        { "tail size", Vst2::effGetTailSize, 0 },
        { "keys required", Vst2::effKeysRequired, 1 },
        { "MIDI input channels", Vst2::effGetNumMidiInputChannels, 0 },
        { "MIDI output channels", Vst2::effGetNumMidiOutputChannels, 0 },
        { "current program", Vst2::effGetProgram, 0 },
    };

    for (const auto& query : queries)
        EXPECT_EQ (effect.dispatch (query.opcode), query.answer) << query.name;
}

TEST (Vst2Identity, TailIsZeroAlsoOnceRunning)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());
    // start switches the effect on, so this checks the tail answer stays 0 once sample rate and
    // block size are set.
    effect.start (48000.0f, 512);

    EXPECT_EQ (effect.dispatch (Vst2::effGetTailSize), 0);
}

TEST (Vst2Identity, CapabilitiesAnsweredAsHostsExpect)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());

    struct Capability
    {
        const char* query;
        int answer;
    };

    // Matching is exact: "bypass" answers 1 but "Bypass" answers 0, and the empty string is also
    // unknown; -1 is the VST2 "no", distinct from the 0 of an unrecognised query.
    const Capability capabilities[] {
        { "receiveVstEvents", -1 },
        { "receiveVstMidiEvent", -1 },
        { "receiveVstMidiEvents", -1 },
        { "sendVstEvents", -1 },
        { "sendVstMidiEvent", -1 },
        { "sendVstMidiEvents", -1 },
        { "receiveVstTimeInfo", 1 },
        { "conformsToWindowRules", 1 },
        { "supportsViewDpiScaling", 1 },
        { "bypass", 1 },
        { "openCloseAnyThread", -1 },
        { "MPE", 0 },
        { "hasCockosExtensions", static_cast<int> (0xbeef0000u) },
        { "offline", 0 },
        { "midiProgramNames", 0 },
        { "Bypass", 0 },
        { "", 0 },
    };

    for (const auto& capability : capabilities)
        EXPECT_EQ (effect.canDo (capability.query), capability.answer) << '"' << capability.query << '"';
}

TEST (Vst2Identity, ParametersShowTheProcessorsNamesAndTexts)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());
    // An in-process processor serves as the reference, so display texts are compared with what the
    // processor itself formats rather than with fixed strings.
    HushlineAudioProcessor reference;

    struct Parameter
    {
        int index;
        const char* id;
        const char* name;
        float initialValue;
    };

    // Plug-in indexes 0 and 1 map to the processor's parameter ids; initial values are normalised,
    // so 1.0 means the effect starts on.
    const Parameter parameters[] { { 0, "threshold", "Threshold", 0.5f }, { 1, "is_on", "ON/OFF", 1.0f } };

    for (const auto& parameter : parameters)
    {
        SCOPED_TRACE (parameter.name);
        const auto* referenceParameter = reference.getParameters().getParameter (parameter.id);

        EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamName, parameter.index), parameter.name);
        EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamLabel, parameter.index), "");
        EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamDisplay, parameter.index),
                   referenceParameter->getCurrentValueAsText().toStdString());
        EXPECT_EQ (effect.getParameter (parameter.index), parameter.initialValue);
        EXPECT_EQ (effect.dispatch (Vst2::effCanBeAutomated, parameter.index), 1);
    }
}

TEST (Vst2Identity, OnOffReadsAndShowsOnlyTheExactWords)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());

    // Starts at "On" because the parameter's initial normalised value is 1.0.
    EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamDisplay, 1), "On");
    effect.setParameter (1, 0.0f);
    EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamDisplay, 1), "Off");

    struct Text
    {
        const char* text;
        float value;
    };

    // "on" in lower case is not the word the parameter writes, so it reads as off.
    const Text texts[] { { "On", 1.0f }, { "on", 0.0f }, { "On", 1.0f }, { "Off", 0.0f } };

    for (const auto& text : texts)
    {
        // Texts are parsed in sequence, so "on" right after "On" must drop the value from 1 to 0,
        // and "Off" after the second "On" must do the same.
        effect.dispatch (Vst2::effString2Parameter, 1, 0, const_cast<char*> (text.text));
        EXPECT_EQ (effect.getParameter (1), text.value) << text.text;
    }
}

TEST (Vst2Identity, ThresholdFollowsTheHost)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());
    HushlineAudioProcessor reference;
    auto* referenceThreshold = reference.getParameters().getParameter ("threshold");

    // Both ends and two values between are set on the plug-in and the reference alike; the exact
    // equality after setParameter shows these values are stored unrounded.
    for (const float value : { 0.0f, 0.088f, 0.73f, 1.0f })
    {
        effect.setParameter (0, value);
        referenceThreshold->setValueNotifyingHost (value);

        EXPECT_EQ (effect.getParameter (0), value);
        EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamDisplay, 0),
                   referenceThreshold->getCurrentValueAsText().toStdString());
    }
}

TEST (Vst2Identity, OneProgramWithAnEmptyName)
{
    const Vst2Effect effect (entryPoint());
    ASSERT_TRUE (effect.isValid());

    EXPECT_EQ (effect.dispatchForText (Vst2::effGetProgramName), "");
    EXPECT_EQ (effect.dispatchForText (Vst2::effGetProgramNameIndexed, 0), "");

    // Renaming and then selecting program 0 again must still leave an empty name and program 0
    // current, whatever text the host sends.
    effect.dispatch (Vst2::effSetProgramName, 0, 0, const_cast<char*> ("Renamed"));
    effect.dispatch (Vst2::effSetProgram, 0, 0);
    EXPECT_EQ (effect.dispatchForText (Vst2::effGetProgramName), "");
    EXPECT_EQ (effect.dispatch (Vst2::effGetProgram), 0);
}
