// The interface layer must carry the numbers and layouts that hosts use; the other tests speak
// through it, so a wrong value here would otherwise go unseen on both sides.

#include "Vst2Interface.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{
    struct Opcode
    {
        const char* name;
        int value;
        int hostValue;
    };

    // Requests and notifications that the installed fst header leaves as placeholders, next to
    // the numbers hosts send and expect.
    constexpr Opcode correctedOpcodes[] {
        { "effSetBypass", Vst2::effSetBypass, 44 },
        { "effGetTailSize", Vst2::effGetTailSize, 52 },
        { "effKeysRequired", Vst2::effKeysRequired, 57 },
        { "effGetNumMidiInputChannels", Vst2::effGetNumMidiInputChannels, 78 },
        { "effGetNumMidiOutputChannels", Vst2::effGetNumMidiOutputChannels, 79 },
        { "audioMasterIOChanged", Vst2::audioMasterIOChanged, 13 },
        { "audioMasterVendorSpecific", Vst2::audioMasterVendorSpecific, 35 },
        { "audioMasterUpdateDisplay", Vst2::audioMasterUpdateDisplay, 42 },
    };
}

TEST (Vst2Interface, OpcodesCarryTheNumbersHostsUse)
{
    for (const auto& opcode : correctedOpcodes)
        EXPECT_EQ (opcode.value, opcode.hostValue) << opcode.name;
}

TEST (Vst2Interface, StructuresHaveTheLayoutHostsAllocate)
{
    EXPECT_EQ (sizeof (Vst2::VstPinProperties), 128u);
    EXPECT_EQ (offsetof (Vst2::VstPinProperties, flags), 64u);
    EXPECT_EQ (offsetof (Vst2::VstPinProperties, arrangementType), 68u);
    EXPECT_EQ (offsetof (Vst2::VstPinProperties, shortLabel), 72u);

    EXPECT_EQ (sizeof (Vst2::VstSpeakerProperties), 112u);
    EXPECT_EQ (offsetof (Vst2::VstSpeakerArrangement, speakers), 8u);
    EXPECT_EQ (sizeof (Vst2::VstSpeakerArrangement), 8u + 8u * 112u);
}

TEST (Vst2Interface, DescriptorFlagsKeepTheirBits)
{
    EXPECT_EQ (Vst2::effFlagsHasEditor, 0x1);
    EXPECT_EQ (Vst2::effFlagsCanReplacing, 0x10);
    EXPECT_EQ (Vst2::effFlagsProgramChunks, 0x20);
    EXPECT_EQ (Vst2::effFlagsCanDoubleReplacing, 0x1000);
    // Withheld on purpose: the plug-in never announces it (see cmake/Vst2Interface.cmake).
    EXPECT_EQ (Vst2::effFlagsNoSoundInStop, 0);
}
