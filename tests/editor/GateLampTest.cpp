// The gate lamp: how far it lights for a gain, that it repaints only its own corner and only
// when its look changes, and that in the open editor it follows the processor's blocks (with
// pictures of the window with the gate open and closed, at normal and double scale).

#include "common/MessageLoop.h"
#include "common/ProcessorTestSupport.h"
#include "processor/ParameterLayout.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorTestSupport;

namespace
{
    float decibels (float db) { return std::pow (10.0f, db / 20.0f); }

    juce::Image picture (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    }

    /** A stand-in for the pedal: notes which parts of it each paint covered. */
    struct PaintRecordingBackground : public juce::Component
    {
        PaintRecordingBackground()
            : lamp (picture (BinaryData::gatedark_png, BinaryData::gatedark_pngSize),
                    picture (BinaryData::gatelit_png, BinaryData::gatelit_pngSize))
        {
            setOpaque (true);
            addAndMakeVisible (lamp);
            lamp.setBounds (lampBounds);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkslategrey);
            lampPainted = lampPainted || g.clipRegionIntersects (lampBounds);
            markerPainted = markerPainted || g.clipRegionIntersects (marker);
            untouchedPainted = untouchedPainted || g.clipRegionIntersects (untouched);

            // A one-pixel frame just outside the lamp: painted only if more than the lamp was.
            for (const auto& side : { lampBounds.expanded (1).withHeight (1), lampBounds.expanded (1).withWidth (1),
                                      lampBounds.expanded (1).removeFromBottom (1), lampBounds.expanded (1).removeFromRight (1) })
                aroundLampPainted = aroundLampPainted || g.clipRegionIntersects (side);
        }

        void forget() { lampPainted = markerPainted = aroundLampPainted = untouchedPainted = false; }

        /** Far from the lamp; repainted after each change, so that once it has been painted,
            everything asked for before it has been too. */
        const juce::Rectangle<int> marker { 390, 0, 1, 1 };
        /** Never asked for: painted only when the display server has the whole window redrawn,
            which says nothing about the lamp. */
        const juce::Rectangle<int> untouched { 390, 420, 1, 1 };
        const juce::Rectangle<int> lampBounds { 67, 122, 39, 39 };
        GateLampComponent lamp;
        bool lampPainted = false, markerPainted = false, aroundLampPainted = false, untouchedPainted = false;
    };

    /** The gain the processor publishes for a block of quiet noise, or for loud playing. */
    void runBlocks (HushlineAudioProcessor& processor, float amplitude, int numBlocks, bool bypassedByHost = false)
    {
        constexpr int blockSize = 512;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, amplitude * (random.nextFloat() - 0.5f));

            if (bypassedByHost)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }
    }

    void savePicture (juce::Component& component, float scale, const juce::String& name)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
        const auto file = juce::File (STILLWAVE_SCREENSHOT_DIR).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    /** The lamp's lens centre in the editor, where the lit glass is bright amber. */
    juce::Colour lensCentre (HushlineAudioProcessorEditor& editor)
    {
        return editor.createComponentSnapshot ({ 86, 44 + 143, 1, 1 }).getPixelAt (0, 0);
    }
}

TEST (GateLamp, LightsInEvenStepsBetweenTheOpenAndTheClosedMark)
{
    struct Case
    {
        const char* name;
        float gain;
        int step;
    };
    const Case cases[] = {
        { "unity", 1.0f, 0 },
        { "above unity", 2.0f, 0 },
        { "NaN", std::nanf (""), 0 },
        { "-5 dB", decibels (-5.0f), 0 },
        { "just below -6 dB", decibels (-6.4f), 0 },
        { "-9.5 dB", decibels (-9.5f), 2 },
        { "-13 dB", decibels (-13.0f), 4 },
        { "-16.5 dB", decibels (-16.5f), 6 },
        { "-20 dB", decibels (-20.0f), GateLampComponent::brightestStep },
        { "-80 dB", decibels (-80.0f), GateLampComponent::brightestStep },
        { "zero", 0.0f, GateLampComponent::brightestStep },
        { "negative", -0.5f, GateLampComponent::brightestStep },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GateLampComponent::stepForGain (c.gain), c.step) << c.name;
}

TEST (GateLamp, RepaintsOnlyItsOwnCornerAndOnlyWhenItsStepChanges)
{
    PaintRecordingBackground background;
    background.setBounds (40, 40, 400, 430);
    background.addToDesktop (0);
    background.setVisible (true);
    // The window's first exposures repaint all of it, in as many rounds as the server sends:
    // it has settled once several rounds of marker paints in a row have left the lamp alone.
    const auto paintMarker = [&] {
        background.forget();
        background.repaint (background.marker);
        return runMessageLoopUntil ([&] { return background.markerPainted; });
    };
    int quietRounds = 0;
    ASSERT_TRUE (runMessageLoopUntil ([&] {
        quietRounds = paintMarker() && ! background.lampPainted ? quietRounds + 1 : 0;
        return quietRounds == 10;
    })) << "the window never settled";

    struct Case
    {
        const char* name;
        float from, to;
        bool repaints;
    };
    const Case cases[] = {
        { "open, staying open", 1.0f, 1.0f, false },
        { "open, a little lower", 1.0f, decibels (-3.0f), false },
        { "open, closing", 1.0f, decibels (-13.0f), true },
        { "closing a hair more, same step", decibels (-13.0f), decibels (-13.2f), false },
        { "closing, closed", decibels (-13.0f), decibels (-30.0f), true },
        { "closed, further down", decibels (-30.0f), decibels (-60.0f), false },
        { "closed, open again", decibels (-30.0f), 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Another window coming and going repaints parts of this one; a round with paint
        // anywhere but the lamp and the marker is taken again. Painting too much on every
        // round, as a lamp that repainted beyond its bounds would, fails here.
        bool disturbed = true;

        for (int attempt = 0; attempt < 5 && disturbed; ++attempt)
        {
            background.lamp.showGain (c.from);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return paintMarker() && ! background.lampPainted; }));

            background.lamp.showGain (c.to);
            ASSERT_TRUE (paintMarker());
            disturbed = background.aroundLampPainted || background.untouchedPainted;
        }

        EXPECT_FALSE (disturbed) << "painted beyond the lamp in every round";
        EXPECT_EQ (background.lampPainted, c.repaints);
    }
}

TEST (GateLamp, FollowsTheProcessorAndStaysDarkWhileTheEffectIsOffOrBypassed)
{
    HushlineAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.enableAllBuses();
    setValue (processor, ParameterIds::threshold, 0.5f);
    processor.prepareToPlay (48000.0, 512);

    OpenEditor open (processor);
    ASSERT_NE (open.editor, nullptr);
    auto& editor = *open.editor;
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& lamp = editor.getPedal().getGateLamp();

    EXPECT_EQ (editor.getPedal().getComponentAt (lamp.getBounds().getCentre()), &editor.getPedal())
        << "the lamp must take no clicks";
    EXPECT_EQ (lamp.getBounds(), juce::Rectangle<int> (67, 122, 39, 39));

    struct Case
    {
        const char* name;
        bool on;
        float amplitude;
        bool bypassedByHost;
        int step;
        const char* picture;
    };
    // clang-format off
    const Case cases[] = {
        { "quiet hiss",              true,  0.001f, false, GateLampComponent::brightestStep, "gate-closed" },
        { "playing",                 true,  0.8f,   false, 0,                               "gate-open" },
        { "quiet hiss again",        true,  0.001f, false, GateLampComponent::brightestStep, nullptr },
        { "switched off",            false, 0.001f, false, 0,                               nullptr },
        { "on again",                true,  0.001f, false, GateLampComponent::brightestStep, nullptr },
        { "bypassed by the host",    true,  0.001f, true,  0,                               nullptr },
        { "back from the bypass",    true,  0.001f, false, GateLampComponent::brightestStep, nullptr },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setValue (processor, ParameterIds::isOn, c.on ? 1.0f : 0.0f);
        // A second of sound: long enough for the gate to settle after any change.
        runBlocks (processor, c.amplitude, 94, c.bypassedByHost);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return lamp.getStep() == c.step; }))
            << "the lamp stayed at step " << lamp.getStep() << " for a gain of " << processor.getLowestGain();

        const auto lens = lensCentre (editor);
        if (c.step == 0)
            EXPECT_LT (lens.getBrightness(), 0.4f) << lens.toDisplayString (false);
        else
            EXPECT_TRUE (lens.getRed() > 200 && lens.getGreen() > 100 && lens.getBlue() < 120) << lens.toDisplayString (false);

        if (c.picture != nullptr)
            for (const auto scale : { 1, 2 })
                savePicture (editor, static_cast<float> (scale), juce::String ("editor-") + c.picture + "-" + juce::String (scale) + "x.png");
    }
}
