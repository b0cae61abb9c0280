/*
 * Tests saving and restoring the processor state, an XML document with a Hushline root (any letter
 * case) inside the envelope helper's wrapping. The root carries isEdited and currentPreset, and
 * each parameter sits in a child with id and value. The tests fix how a new instance writes, how
 * attribute texts are read (clamping, snapping, lenient numbers), that foreign attributes and
 * children and value texts come back unchanged, that only the first child naming a parameter
 * counts, and that restoring notifies no listener for repeats.
 */
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "common/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using namespace ProcessorTestSupport;

namespace
{
    // The exact text a fresh instance writes: isEdited before currentPreset, then threshold before
    // is_on, each value with twenty digits after the point.
    const std::string newInstanceState =
        R"(<Hushline isEdited="0" currentPreset="0"><PARAM id="threshold" value="0.50000000000000000000"/>)"
        R"(<PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)";

    // Hands the block's bytes to setStateInformation, narrowing its size to int.
    void restore (HushlineAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Returns the root's opening tag up to and including the first '>', e.g. <Hushline
    // isEdited="1" currentPreset="0">. With no '>', npos + 1 wraps to 0 and the result is empty.
    std::string bookkeeping (HushlineAudioProcessor& processor)
    {
        const auto text = stateText (processor);
        const auto end = text.find ('>');
        return text.substr (0, end + 1);
    }
}

TEST (ProcessorState, NewInstanceWritesTheCanonicalDocumentInItsEnvelope)
{
    HushlineAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // The whole saved block, envelope included, must match byte for byte, not just the XML inside
    // it.
    const auto expected = envelope (newInstanceState);
    ASSERT_EQ (block.getSize(), expected.getSize());
    EXPECT_EQ (std::string (static_cast<const char*> (block.getData()), block.getSize()),
               std::string (static_cast<const char*> (expected.getData()), expected.getSize()));
}

TEST (ProcessorState, ValuesAreWrittenWithTwentyDigitsAfterThePoint)
{
    HushlineAudioProcessor processor;
    // 0.088f holds the nearest float, 0.0879999995231628418…, which twenty fixed digits write as
    // 0.08799999952316284180.
    setValue (processor, ParameterIds::threshold, 0.088f);

    EXPECT_NE (stateText (processor).find (R"(<PARAM id="threshold" value="0.08799999952316284180"/>)"), std::string::npos);
}

TEST (ProcessorState, RestoringTheDefaultsResetsParametersAndBookkeeping)
{
    HushlineAudioProcessor processor;
    setValue (processor, ParameterIds::threshold, 0.2f);
    setValue (processor, ParameterIds::isOn, 0.0f);
    // Puts non-default bookkeeping and, since the document has no PARAM children, default values
    // in place, so the second restore must reset the bookkeeping as well.
    restore (processor, envelope (R"(<Hushline isEdited="1" currentPreset="9"/>)"));

    restore (processor, envelope (newInstanceState));

    EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), 0.5f);
    EXPECT_FLOAT_EQ (value (processor, ParameterIds::isOn), 1.0f);
    EXPECT_EQ (stateText (processor), newInstanceState);
}

// One restore document with the parameter values and opening-tag attributes it is expected to
// leave.
struct RestoreCase
{
    const char* name;
    std::string document;
    float threshold;
    float isOn;
    const char* expectedBookkeeping;
};

// Lets gtest print a case by its name instead of a dump of its bytes.
void PrintTo (const RestoreCase& restoreCase, std::ostream* os)
{
    *os << restoreCase.name;
}

class ProcessorStateRestore : public testing::TestWithParam<RestoreCase>
{};

TEST_P (ProcessorStateRestore, GivesTheStoredValues)
{
    const auto& c = GetParam();
    HushlineAudioProcessor processor;
    // Starts from non-default values, so any default in the expectations must come from the
    // restore itself.
    setValue (processor, ParameterIds::threshold, 0.2f);
    setValue (processor, ParameterIds::isOn, 0.0f);

    restore (processor, envelope (c.document));

    EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), c.threshold);
    EXPECT_FLOAT_EQ (value (processor, ParameterIds::isOn), c.isOn);
    // Cut at the first space, so the root's tag name is dropped and lower-case roots compare the
    // same.
    EXPECT_EQ (bookkeeping (processor).substr (bookkeeping (processor).find (' ')), c.expectedBookkeeping);
}

// Builds one <PARAM id="…" value="…"/> child.
const auto param = [] (const char* id, const char* v) {
    return std::string (R"(<PARAM id=")") + id + R"(" value=")" + v + R"("/>)";
};

// Switch values snap at 0.5 (0.4 → off, 0.5 and 7 → on); a threshold of -2 is clamped to 0 and a
// non-number reads as 0. isEdited is true for "yes", " TRUE " and "2"; currentPreset takes a
// leading signed integer ("  +12abc" → 12), gives 0 with no leading digits, and saturates at
// INT_MAX.
INSTANTIATE_TEST_SUITE_P (
    Documents, ProcessorStateRestore,
    testing::Values (
        RestoreCase { "BookkeepingWithoutParametersGivesDefaults", R"(<Hushline currentPreset="3" isEdited="1"/>)", 0.5f, 1.0f, R"( isEdited="1" currentPreset="3">)" },
        RestoreCase { "LowerCaseRootTagIsAccepted", "<hushline>" + param ("threshold", "0.25") + "</hushline>", 0.25f, 1.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "OnOffBelowHalfIsOff", "<Hushline>" + param ("is_on", "0.4") + "</Hushline>", 0.5f, 0.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "OnOffAtHalfIsOn", "<Hushline>" + param ("is_on", "0.5") + "</Hushline>", 0.5f, 1.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "OnOffAboveRangeIsOn", "<Hushline>" + param ("is_on", "7") + "</Hushline>", 0.5f, 1.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "ThresholdBelowRangeIsLimited", "<Hushline>" + param ("threshold", "-2") + "</Hushline>", 0.0f, 1.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "NonNumericValueReadsAsZero", "<Hushline>" + param ("threshold", "loud") + "</Hushline>", 0.0f, 1.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "EditedYes", R"(<Hushline isEdited="yes"/>)", 0.5f, 1.0f, R"( isEdited="1" currentPreset="0">)" },
        RestoreCase { "EditedTrueAnyCaseTrimmed", R"(<Hushline isEdited=" TRUE "/>)", 0.5f, 1.0f, R"( isEdited="1" currentPreset="0">)" },
        RestoreCase { "EditedTwo", R"(<Hushline isEdited="2"/>)", 0.5f, 1.0f, R"( isEdited="1" currentPreset="0">)" },
        RestoreCase { "EditedNo", R"(<Hushline isEdited="no"/>)", 0.5f, 1.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "PresetIdReadFromTheStartOfTheText", R"(<Hushline currentPreset="  +12abc"/>)", 0.5f, 1.0f, R"( isEdited="0" currentPreset="12">)" },
        RestoreCase { "NegativePresetId", R"(<Hushline currentPreset="-7"/>)", 0.5f, 1.0f, R"( isEdited="0" currentPreset="-7">)" },
        RestoreCase { "PresetIdWithoutDigits", R"(<Hushline currentPreset="x1"/>)", 0.5f, 1.0f, R"( isEdited="0" currentPreset="0">)" },
        RestoreCase { "HugePresetIdIsLimited", R"(<Hushline currentPreset="99999999999999999999"/>)", 0.5f, 1.0f, R"( isEdited="0" currentPreset="2147483647">)" }),
    [] (const testing::TestParamInfo<RestoreCase>& testCase) { return std::string (testCase.param.name); });

TEST (ProcessorState, ADocumentWithoutParametersIsStoredBackWithBothInOrder)
{
    HushlineAudioProcessor processor;
    // Attributes come in reverse order and no parameters are given; saving must still write
    // isEdited first and both parameters at their defaults.
    restore (processor, envelope (R"(<Hushline currentPreset="3" isEdited="1"/>)"));

    EXPECT_EQ (stateText (processor),
               R"(<Hushline isEdited="1" currentPreset="3"><PARAM id="threshold" value="0.50000000000000000000"/>)"
               R"(<PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)");
}

TEST (ProcessorState, RestoreEndsWithTheStoredEditedFlagEvenThoughParametersChanged)
{
    HushlineAudioProcessor processor;
    setValue (processor, ParameterIds::threshold, 0.2f);
    // Changing a parameter marks the instance edited; the restore that follows changes the
    // threshold again but must not leave that mark behind.
    ASSERT_EQ (bookkeeping (processor), R"(<Hushline isEdited="1" currentPreset="0">)");

    restore (processor, envelope (R"(<Hushline isEdited="0" currentPreset="4">)" + param ("threshold", "0.7") + "</Hushline>"));

    EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), 0.7f);
    EXPECT_EQ (bookkeeping (processor), R"(<Hushline isEdited="0" currentPreset="4">)");
}

TEST (ProcessorState, ForeignContentSurvivesAndValueTextsArriveUnchanged)
{
    HushlineAudioProcessor processor;
    const std::string document = R"(<Hushline author="me &amp; you" currentPreset="2"><PARAM id="threshold" value="0.25"/>)"
                                 R"(<PARAM id="is_on" value="1"/><PARAM id="unknown" value="3"/><Extra note="x"/></Hushline>)";
    // The unknown attribute, the unknown PARAM id and the Extra child must all be written back.
    // The texts "0.25" and "1" must also stay as written, not reformatted to twenty digits.
    restore (processor, envelope (document));

    EXPECT_EQ (stateText (processor),
               R"(<Hushline author="me &amp; you" isEdited="0" currentPreset="2"><PARAM id="threshold" value="0.25"/>)"
               R"(<PARAM id="is_on" value="1"/><PARAM id="unknown" value="3"/><Extra note="x"/></Hushline>)");
}

TEST (ProcessorState, LowerCaseRootTagIsKeptInLaterStates)
{
    HushlineAudioProcessor processor;
    restore (processor, envelope ("<hushline/>"));

    // rfind with position 0 only matches at the start, so this checks that the saved text begins
    // with the lower-case tag.
    EXPECT_EQ (stateText (processor).rfind ("<hushline ", 0), 0u);
}

TEST (ProcessorState, NullDataChangesNothing)
{
    HushlineAudioProcessor processor;
    const auto before = stateText (processor);
    // A null pointer with a non-zero size must leave parameters and bookkeeping as they were.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (stateText (processor), before);
}

TEST (ProcessorState, AParameterNamedTwiceTakesItsFirstChildWhichIsTheOneWrittenBack)
{
    HushlineAudioProcessor processor;
    restore (processor, envelope (R"(<Hushline><PARAM id="threshold" value="0.25"/><PARAM id="threshold" value="0.75"/>)"
                                  R"(<PARAM id="is_on" value="0"/><PARAM id="is_on" value="1"/></Hushline>)"));

    EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), 0.25f);
    EXPECT_FLOAT_EQ (value (processor, ParameterIds::isOn), 0.0f);

    // A later change lands in the first child; the repeats stay as they came.
    setValue (processor, ParameterIds::threshold, 0.5f);
    EXPECT_EQ (stateText (processor),
               R"(<Hushline isEdited="1" currentPreset="0"><PARAM id="threshold" value="0.50000000000000000000"/>)"
               R"(<PARAM id="threshold" value="0.75"/><PARAM id="is_on" value="0"/><PARAM id="is_on" value="1"/></Hushline>)");
}

TEST (ProcessorState, AValueTextStaysOnlyWhenItIsTheValueTakenWhateverTheParameterHeldBefore)
{
    // For each text and prior value: the value text saving must write for that parameter
    // afterwards.
    const struct
    {
        const char* id;
        const char* text;
        float heldBefore;
        const char* written;
    } cases[] = {
        { "threshold", "-2", 0.0f, "0.00000000000000000000" },
        { "threshold", "-2", 0.6f, "0.00000000000000000000" },
        { "threshold", "0.1", 0.1f, "0.1" }, // the text names the float the parameter holds
        { "threshold", "0.1", 0.5f, "0.1" },
        { "threshold", "0.10000000149011611938", 0.5f, "0.10000000149011611938" },
        { "threshold", "0.25", 0.25f, "0.25" },
        { "threshold", "0.25", 0.5f, "0.25" },
        { "is_on", "0.4", 0.0f, "0.00000000000000000000" },
        { "is_on", "0.4", 1.0f, "0.00000000000000000000" },
        { "is_on", "7", 1.0f, "1.00000000000000000000" },
        { "is_on", "1e0", 0.0f, "1e0" },
    };

    for (const auto& c : cases)
    {
        HushlineAudioProcessor processor;
        setValue (processor, c.id, c.heldBefore);

        restore (processor, envelope ("<Hushline>" + param (c.id, c.text) + "</Hushline>"));

        const auto expected = std::string (R"(<PARAM id=")") + c.id + R"(" value=")" + c.written + R"("/>)";
        EXPECT_NE (stateText (processor).find (expected), std::string::npos)
            << c.id << " " << c.text << " over " << c.heldBefore << ": " << stateText (processor);
    }
}

TEST (ProcessorState, AValueTextIsTakenAsTheFloatItNamesAndStaysPutThroughSavesAndRestores)
{
    // Twenty digits after the point leave such values only a few digits of their own, and a
    // reader that drops digits would take a neighbouring float.
    const struct
    {
        const char* text;
        float taken;
    } cases[] = {
        { "3.77064222e-12", 3.77064222e-12f },
        { "1e-20", 1e-20f },
        { "1.5e-20", 1.5e-20f },
        { "0.00000000000377064227", 3.77064227e-12f },
        { "0.00000000000000000001", 1e-20f },
        { "0.0000000001234567891", 1.234567891e-10f },
        { "0.123456789012345678901234567890", 0.123456789012345678901234567890f },
    };

    for (const auto& c : cases)
    {
        HushlineAudioProcessor processor;
        restore (processor, envelope ("<Hushline>" + param (ParameterIds::threshold, c.text) + "</Hushline>"));
        const auto first = stateText (processor);

        // Exact equality, not FLOAT_EQ: each text must give the one float it names.
        EXPECT_EQ (value (processor, ParameterIds::threshold), c.taken) << c.text;
        EXPECT_NE (first.find (std::string ("value=\"") + c.text + "\""), std::string::npos) << first;

        // Three more save and restore round trips must neither move the value nor rewrite its
        // text.
        for (int round = 0; round < 3; ++round)
        {
            restore (processor, envelope (first));
            EXPECT_EQ (value (processor, ParameterIds::threshold), c.taken) << c.text << ", round " << round;
            EXPECT_EQ (stateText (processor), first) << c.text << ", round " << round;
        }
    }
}

TEST (ProcessorState, TheFirstChildNamingAParameterGivesItsValueWhateverItsTagAndRepeatsAreWrittenBackAsTheyCame)
{
    HushlineAudioProcessor processor;
    // The first child with id="threshold" is the X element, so 0.2 wins over the later PARAM. The
    // later threshold and is_on children, including "nan" and "1e999", are never read and must be
    // written back verbatim.
    const std::string children = R"(<X id="threshold" value="0.2"/><PARAM id="threshold" value="0.7"/><Other/>)"
                                 R"(<PARAM id="is_on" value="0"/><PARAM id="threshold" value="nan"/><PARAM id="is_on" value="1e999"/>)";
    restore (processor, envelope ("<Hushline>" + children + "</Hushline>"));

    EXPECT_FLOAT_EQ (value (processor, ParameterIds::threshold), 0.2f);
    EXPECT_FLOAT_EQ (value (processor, ParameterIds::isOn), 0.0f);
    EXPECT_EQ (stateText (processor), R"(<Hushline isEdited="0" currentPreset="0">)" + children + "</Hushline>");
}

TEST (ProcessorState, ARepeatedChildReachesNeitherTheUnitsNorTheHost)
{
    // Counts every parameter-change notification sent to listeners during a restore.
    struct ChangeCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int changes = 0;
    };

    // Restores the document (or nothing when null) and checks that no listener heard a change. It
    // then plays one block and returns channel 0.
    const auto playedAfter = [] (const char* document) {
        HushlineAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        ChangeCounter counter;
        processor.addListener (&counter);

        if (document != nullptr)
            restore (processor, envelope (document));

        processor.removeListener (&counter);
        EXPECT_EQ (counter.changes, 0) << (document != nullptr ? document : "");

        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.3f * std::sin (0.05f * static_cast<float> (i))), buffer.setSample (1, i, 0.2f);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    };

    // The instance is on and at the default threshold; the document says so first, then not.
    const auto left = playedAfter (nullptr);
    // The first children match the instance's state, so nothing changes. The repeats (off,
    // threshold 0.9) must not alter the audio either, so the output equals that of an untouched
    // instance.
    EXPECT_EQ (playedAfter (R"(<Hushline><PARAM id="threshold" value="0.5"/><PARAM id="is_on" value="1"/><PARAM id="is_on" value="0"/>)"
                            R"(<PARAM id="threshold" value="0.9"/></Hushline>)"),
               left);
}

TEST (ProcessorState, ChildrenThatNameNoParameterKeepEvenValuesThatAreNoNumbers)
{
    HushlineAudioProcessor processor;
    // Neither child names a known parameter, so their texts stay as they came even though they are
    // no numbers.
    restore (processor, envelope (R"(<Hushline><FOO value="nan" other="x"/><PARAM id="unknown" value="1e99999999"/></Hushline>)"));

    const auto text = stateText (processor);
    EXPECT_NE (text.find (R"(<FOO value="nan" other="x"/>)"), std::string::npos) << text;
    EXPECT_NE (text.find (R"(<PARAM id="unknown" value="1e99999999"/>)"), std::string::npos) << text;
}
