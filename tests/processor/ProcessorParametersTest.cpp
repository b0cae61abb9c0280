/*
 * Checks what a host sees of the processor: the two parameters in host order with their IDs,
 * names, defaults and kinds, the exact texts of the on/off switch, and the fixed program and MIDI
 * answers. Parameters are fetched either by position from the base class's list or by ID through
 * the local helper.
 */
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
    // Looks a parameter up by ID in the processor's own parameter collection and dereferences the
    // result without checking it.
    juce::RangedAudioParameter& parameter (HushlineAudioProcessor& processor, const char* id)
    {
        return *processor.getParameters().getParameter (id);
    }
}

TEST (ProcessorParameters, HostSeesThresholdThenOnOff)
{
    HushlineAudioProcessor processor;
    // Qualified so that the call reaches juce::AudioProcessor's flat list in the order a host
    // enumerates, not the processor's own getParameters, which the helper above uses for lookup by
    // ID.
    const auto& list = processor.juce::AudioProcessor::getParameters();
    ASSERT_EQ (list.size(), 2);

    auto* threshold = dynamic_cast<juce::RangedAudioParameter*> (list[0]);
    auto* onOff = dynamic_cast<juce::RangedAudioParameter*> (list[1]);
    ASSERT_NE (threshold, nullptr);
    ASSERT_NE (onOff, nullptr);

    EXPECT_EQ (threshold->getParameterID(), "threshold");
    EXPECT_EQ (threshold->getName (64), "Threshold");
    EXPECT_EQ (threshold->getLabel(), "");
    EXPECT_FLOAT_EQ (threshold->getDefaultValue(), 0.5f);
    EXPECT_FALSE (threshold->isDiscrete());
    EXPECT_TRUE (threshold->isAutomatable());
    EXPECT_FALSE (threshold->isMetaParameter());
    EXPECT_FLOAT_EQ (threshold->getNormalisableRange().interval, 0.0f);

    EXPECT_EQ (onOff->getParameterID(), "is_on");
    EXPECT_EQ (onOff->getName (64), "ON/OFF");
    EXPECT_FLOAT_EQ (onOff->getDefaultValue(), 1.0f);
    // The switch is discrete with two steps, yet it does not report itself as boolean.
    EXPECT_TRUE (onOff->isDiscrete());
    EXPECT_FALSE (onOff->isBoolean());
    EXPECT_TRUE (onOff->isAutomatable());
    EXPECT_EQ (onOff->getNumSteps(), 2);
}

TEST (ProcessorParameters, OnOffTextsAreExact)
{
    HushlineAudioProcessor processor;
    auto& onOff = parameter (processor, ParameterIds::isOn);

    EXPECT_EQ (onOff.getText (1.0f, 16), "On");
    EXPECT_EQ (onOff.getText (0.0f, 16), "Off");
    EXPECT_FLOAT_EQ (onOff.getValueForText ("On"), 1.0f);

    // Only the exact text "On" maps to 1; other case, trailing space, "1" and the empty text all
    // give 0, as does "Off".
    for (const auto* text : { "on", "ON", "On ", "1", "Off", "" })
        EXPECT_FLOAT_EQ (onOff.getValueForText (text), 0.0f) << text;
}

TEST (ProcessorParameters, ProgramsAndIdentity)
{
    HushlineAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Stillwave");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");

    // With a single unnamed program, both an out-of-range program index and a rename are expected
    // to change nothing.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
}
