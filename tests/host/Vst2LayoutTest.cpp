// Channel layouts as a host negotiates them: only one-in/one-out and two-in/two-out are admitted,
// a refusal leaves the layout as it was, and what the client writes back fits what hosts allocate.

#include "Vst2Effect.h"
#include "Vst2Library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Type codes that the requests put in an arrangement's type field; the stereo code is also the
    // type that the client reports for each pin.
    constexpr int userDefinedArrangement = -2;
    constexpr int monoArrangement = 0;
    constexpr int stereoArrangement = 1;

    // Value-initialised, so the speaker records stay zeroed and only the type and channel count
    // carry the request.
    Vst2::VstSpeakerArrangement arrangement (int type, int numChannels)
    {
        Vst2::VstSpeakerArrangement result {};
        result.type = type;
        result.numChannels = numChannels;
        return result;
    }

    // Channel counts per direction, or { -1, -1 } when the client gave no layout, which matches no
    // expected layout.
    struct Layout
    {
        int numInputs;
        int numOutputs;
    };

    // Asks the client for its arrangements: index 0, the address of the input pointer in the value
    // argument, and the address of the output pointer in ptr; the client fills both with records
    // of its own. A zero answer or a null pointer counts as no layout.
    Layout currentLayout (const Vst2Effect& effect)
    {
        Vst2::VstSpeakerArrangement* input = nullptr;
        Vst2::VstSpeakerArrangement* output = nullptr;

        if (effect.dispatch (Vst2::effGetSpeakerArrangement, 0, reinterpret_cast<Vst2::VstIntPtr> (&input), &output) == 0
            || input == nullptr || output == nullptr)
            return { -1, -1 };

        return { input->numChannels, output->numChannels };
    }
}

// One instance takes every request in turn, so each expected layout depends on the requests before
// it.
TEST (Vst2Layout, OnlyMonoAndStereoAreAdmittedAndRefusalsChangeNothing)
{
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());

    // Type and count are separate fields so that a request can send a type that disagrees with its
    // count. layoutAfter is what the client must report after the request, whether it accepted it
    // or not.
    struct Request
    {
        const char* description;
        int inputType, numInputs, outputType, numOutputs;
        bool accepted;
        Layout layoutAfter;
    };

    // Applied in order to one instance, as a host trying arrangements one after the other.
    const Request requests[] {
        { "mono in, mono out", monoArrangement, 1, monoArrangement, 1, true, { 1, 1 } },
        { "mono in, stereo out", monoArrangement, 1, stereoArrangement, 2, false, { 1, 1 } },
        { "six channels each way", userDefinedArrangement, 6, userDefinedArrangement, 6, false, { 1, 1 } },
        { "stereo in, stereo out", stereoArrangement, 2, stereoArrangement, 2, true, { 2, 2 } },
        { "stereo in, mono out", stereoArrangement, 2, monoArrangement, 1, false, { 2, 2 } },
        { "three discrete channels each way", userDefinedArrangement, 3, userDefinedArrangement, 3, false, { 2, 2 } },
        { "type and channel count disagree", stereoArrangement, 1, stereoArrangement, 1, false, { 2, 2 } },
        { "no channels", userDefinedArrangement, 0, userDefinedArrangement, 0, false, { 2, 2 } },
        { "mono again", monoArrangement, 1, monoArrangement, 1, true, { 1, 1 } },
    };

    // A new instance starts at two in and two out, before any request reaches it.
    const auto initial = currentLayout (effect);
    EXPECT_EQ (initial.numInputs, 2);
    EXPECT_EQ (initial.numOutputs, 2);

    // Example: after "mono in, mono out" the layout is 1/1. "mono in, stereo out" is refused with
    // 0, and the layout stays 1/1 rather than falling back to the initial 2/2.
    for (const auto& request : requests)
    {
        SCOPED_TRACE (request.description);
        auto input = arrangement (request.inputType, request.numInputs);
        auto output = arrangement (request.outputType, request.numOutputs);

        // Same argument order as the query: input in the value argument, output in ptr.
        const auto answer = effect.dispatch (Vst2::effSetSpeakerArrangement, 0,
                                             reinterpret_cast<Vst2::VstIntPtr> (&input), &output);
        EXPECT_EQ (answer, request.accepted ? 1 : 0);

        // Read back after every request, so a refusal that changed one direction shows up.
        const auto layout = currentLayout (effect);
        EXPECT_EQ (layout.numInputs, request.layoutAfter.numInputs);
        EXPECT_EQ (layout.numOutputs, request.layoutAfter.numOutputs);
    }
}

TEST (Vst2Layout, PinPropertiesFitTheRecordHostsPass)
{
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());

    // A record of the size hosts pass, followed by bytes the client must never reach.
    struct GuardedPin
    {
        Vst2::VstPinProperties properties;
        // Sixty-four bytes right after a record of exactly sizeof (VstPinProperties), 128 bytes;
        // any write past the record changes at least one of them.
        unsigned char guard[64];
    };

    struct Pin
    {
        int opcode;
        int index;
        bool exists;
        const char* label;
    };

    // Two pins each way; index 2 is past the end in both directions and must be answered with 0.
    const Pin pins[] {
        { Vst2::effGetInputProperties, 0, true, "Input 0" },
        { Vst2::effGetInputProperties, 1, true, "Input 1" },
        { Vst2::effGetOutputProperties, 0, true, "Output 0" },
        { Vst2::effGetOutputProperties, 1, true, "Output 1" },
        { Vst2::effGetInputProperties, 2, false, "" },
        { Vst2::effGetOutputProperties, 2, false, "" },
    };

    for (const auto& pin : pins)
    {
        SCOPED_TRACE (pin.label);
        GuardedPin record;
        // Fills the whole record with 0xab, so any guard byte that differs afterwards was written
        // by the client.
        std::memset (&record, 0xab, sizeof (record));

        EXPECT_EQ (effect.dispatch (pin.opcode, pin.index, 0, &record.properties), pin.exists ? 1 : 0);

        // ASSERT stops the test at the first overwritten byte instead of reporting up to 64
        // failures.
        for (const auto byte : record.guard)
            ASSERT_EQ (byte, 0xab);

        // Each existing pin carries the same text in label and shortLabel, and the stereo type.
        if (pin.exists)
        {
            EXPECT_STREQ (record.properties.label, pin.label);
            EXPECT_STREQ (record.properties.shortLabel, pin.label);
            EXPECT_EQ (record.properties.arrangementType, stereoArrangement);
        }
    }
}
