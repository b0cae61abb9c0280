// The plug-in window as a host opens it: the layout, the parameter bindings of the knob, lamp and
// footswitch, the shared look and feel, and the preset-state notices.

#include "common/MessageLoop.h"
#include "controls/widgets/OrvaneLookAndFeel.h"
#include "editor/HushlineAudioProcessorEditor.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "common/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
    // Reads the parameter's current value straight from its atomic, so a change made by the knob
    // or footswitch can be checked on the very next line.
    float valueOf (HushlineAudioProcessor& processor, const char* id)
    {
        return processor.getParameters().getRawParameterValue (id)->load();
    }

    // True only while an OrvaneLookAndFeel is installed as the process-wide default, which is how
    // the tests see the editor install and remove its shared look.
    bool defaultIsOrvane()
    {
        return dynamic_cast<OrvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
    }

    /** What a host sees of the parameters: change notices and gestures. */
    struct HostListener : public juce::AudioProcessorListener
    {
        // Keeps every change notice in arrival order as (parameter index, value), so a test can
        // check both how many notices came and which parameter they named.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.push_back ({ index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Begins and ends both add to the one counter, so a complete gesture counts two; the
        // footswitch test expects zero.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

        std::vector<std::pair<int, float>> changes;
        int gestures = 0;
    };

    // Snapshots only the one pixel at (x, y) in the component's own coordinates, with children
    // included, so the colour is what sits on screen there.
    juce::Colour pixelOf (juce::Component& component, int x, int y)
    {
        return component.createComponentSnapshot ({ x, y, 1, 1 }).getPixelAt (0, 0);
    }

    // Lit means red above 150 and more than twice the green: a pixel of (200, 60, 40) counts as
    // lit, a grey of (120, 120, 120) does not.
    bool lampLooksLit (HushlineAudioProcessorEditor& editor)
    {
        // Below the lens centre, where the lit lens is saturated red and the dark one smoky grey.
        const auto pixel = pixelOf (editor, 198, 78);
        return pixel.getRed() > 150 && pixel.getRed() > 2 * pixel.getGreen();
    }
}

TEST (EditorWindow, OpensAtItsFixedSizeWithTheControlsOnThePrintedPedal)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    ASSERT_NE (open.editor, nullptr);
    auto& editor = *open.editor;
    auto& pedal = editor.getPedal();

    // The window is the 44-pixel tool bar strip above the 430-pixel pedal: 44 + 430 = 474.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 400, 474));
    EXPECT_FALSE (editor.isResizable());
    EXPECT_EQ (pedal.getBounds(), juce::Rectangle<int> (0, 44, 400, 430));

    // Holds a reference to each control, so the table reads the live bounds of the opened pedal.
    struct Case
    {
        const char* name;
        juce::Component& control;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { "lamp", pedal.getLed(), { 179, 53, 39, 39 } },
        { "knob", pedal.getKnob(), { 148, 90, 99, 99 } },
        { "footswitch", pedal.getFootswitch(), { 64, 209, 275, 265 } },
    };

    // Expected bounds are in editor coordinates: the knob sits at y 46 inside the pedal, which is
    // 46 + 44 = 90 in the editor.
    for (const auto& c : cases)
        EXPECT_EQ (editor.getLocalArea (&pedal, c.control.getBounds()), c.bounds) << c.name;

    // The lamp is drawn over everything else.
    EXPECT_EQ (pedal.getChildComponent (pedal.getNumChildComponents() - 1), &pedal.getLed());

    // The tool bar fills the strip, black around its controls; the pedal picture fills the rest.
    EXPECT_EQ (editor.getTopToolBar().getBounds(), juce::Rectangle<int> (0, 0, 400, 44));
    EXPECT_EQ (pixelOf (editor, 20, 20), juce::Colours::black);
    EXPECT_EQ (pixelOf (editor, 399, 43), juce::Colours::black);
    // Inside the pedal picture, just below the strip, so it is not black.
    EXPECT_NE (pixelOf (editor, 200, 60), juce::Colours::black);
}

TEST (EditorWindow, KnobFollowsThresholdBothWaysAndDoubleClickReturnsToTheMiddle)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    auto& knob = open.editor->getPedal().getKnob();

    // A fresh processor starts the knob at the middle of its range.
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    setValue (processor, ParameterIds::threshold, 0.2f);
    EXPECT_NEAR (knob.getValue(), 0.2, 1.0e-6);
    // The knob shows one film-strip frame per hundredth of its value, so 0.2 gives frame 20.
    EXPECT_EQ (knob.getFrameIndex(), 20);

    // A synchronous notice makes the parameter take the new value before the next line reads it.
    knob.setValue (0.9, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, ParameterIds::threshold), 0.9f, 1.0e-6f);

    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 0.5);
}

TEST (EditorWindow, LampShowsTheOnOffParameter)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    auto& editor = *open.editor;

    struct Case
    {
        float isOn;
        bool lit;
    };
    // On, off, then on again, so the lamp is checked in both directions of change.
    const Case cases[] = { { 1.0f, true }, { 0.0f, false }, { 1.0f, true } };

    for (const auto& c : cases)
    {
        setValue (processor, ParameterIds::isOn, c.isOn);
        EXPECT_EQ (editor.getPedal().getLed().getToggleState(), c.lit) << c.isOn;
        EXPECT_EQ (lampLooksLit (editor), c.lit) << c.isOn;
    }

    // The lamp takes no clicks: they fall through to the pedal.
    auto& pedal = editor.getPedal();
    // Hit-testing the lamp's centre finds the pedal, so clicks there reach the pedal.
    EXPECT_EQ (pedal.getComponentAt (pedal.getLed().getBounds().getCentre()), &pedal);
}

TEST (EditorWindow, EachFootswitchClickTogglesTheEffectAsOneHostChangeWithoutGesture)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    auto& editor = *open.editor;
    HostListener host;
    processor.addListener (&host);

    // The effect starts switched on, so the first click must turn it off.
    ASSERT_EQ (valueOf (processor, ParameterIds::isOn), 1.0f);

    for (const auto expected : { 0.0f, 1.0f })
    {
        host.changes.clear();
        editor.getPedal().getFootswitch().triggerClick();
        // The host notice may arrive through the message loop, so the loop runs until one is
        // recorded.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! host.changes.empty(); }));

        EXPECT_EQ (valueOf (processor, ParameterIds::isOn), expected);
        ASSERT_EQ (host.changes.size(), 1u);
        // Index 1 is where the on/off parameter sits in the processor's parameter list.
        EXPECT_EQ (host.changes.front().first, 1);
        EXPECT_EQ (host.changes.front().second, expected);
        EXPECT_EQ (lampLooksLit (editor), expected > 0.5f);
    }

    // The footswitch sets the value without begin and end gestures; any gesture would make this
    // nonzero.
    EXPECT_EQ (host.gestures, 0);
    processor.removeListener (&host);
}

TEST (EditorWindow, FootswitchShowsThePressedTreadleOnlyWhileHeld)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    auto& editor = *open.editor;
    auto& footswitch = editor.getPedal().getFootswitch();

    // Near the treadle's front edge: plate at rest, dark recess once the plate dips.
    const auto atRest = pixelOf (editor, 200, 463);
    // Setting the button state changes only its look and performs no click.
    footswitch.setState (juce::Button::buttonDown);
    const auto pressed = pixelOf (editor, 200, 463);
    footswitch.setState (juce::Button::buttonNormal);

    EXPECT_GT (atRest.getBrightness(), pressed.getBrightness() + 0.1f);
    // Back at rest the pixel matches its first reading exactly, so nothing of the pressed look
    // remains.
    EXPECT_EQ (pixelOf (editor, 200, 463), atRest);
    // Pressing alone switches nothing; only a completed click does.
    EXPECT_EQ (valueOf (processor, ParameterIds::isOn), 1.0f);
}

TEST (EditorWindow, EveryOpenEditorDrawsWithOneSharedLookAndFeelInstalledAsDefault)
{
    // No editor is open yet, so the default look must still be the library's own.
    ASSERT_FALSE (defaultIsOrvane());

    HushlineAudioProcessor first, second;
    auto firstEditor = std::make_unique<OpenEditor> (first);
    auto* shared = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_TRUE (defaultIsOrvane());

    {
        // A second editor reuses the look already installed rather than making its own.
        OpenEditor secondEditor (second);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
        EXPECT_EQ (&secondEditor.editor->getPedal().getKnob().getLookAndFeel(), shared);
    }

    // Closing one of two editors leaves the shared look in place for the other.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ (&firstEditor->editor->getLookAndFeel(), shared);

    firstEditor.reset();
    // Closing the last editor removes the plug-in look from the default again.
    EXPECT_FALSE (defaultIsOrvane());
}

TEST (EditorWindow, OnlyThePresetStateCommandRefreshesThePresetDisplay)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    auto& editor = *open.editor;

    // None of these command ids should refresh the preset display.
    for (const auto command : { 0, 2, -1 })
        editor.postCommandMessage (command);

    // Every posted command is handled before the count is read, so a late refresh could not be
    // missed.
    drainMessageQueue();
    // Only the refresh at opening.
    EXPECT_EQ (editor.getNumPresetDisplayRefreshes(), 1);

    editor.postCommandMessage (HushlineAudioProcessor::presetStateChangedCommand);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.getNumPresetDisplayRefreshes() == 2; }));
}

TEST (EditorWindow, ClosingRightAfterAWheelTurnDeletesTheValueBubbleBeforeTheLookAndFeel)
{
    // The bubble draws with the shared look and feel; the last editor's closing deletes that.
    struct DeletionWitness : public juce::ComponentListener
    {
        // Runs while the bubble is being deleted; at that moment the weak reference shows whether
        // the look and feel still exists.
        void componentBeingDeleted (juce::Component&) override
        {
            deleted = true;
            lookAndFeelStillThere = lookAndFeel != nullptr;

            // Let go, as the bubble does, so that the look and feel ends with no one watching.
            lookAndFeel = nullptr;
        }

        // A weak reference turns null when its look and feel is deleted, so it tells whether the
        // bubble outlived it.
        juce::WeakReference<juce::LookAndFeel> lookAndFeel;
        bool deleted = false;
        bool lookAndFeelStillThere = false;
    };

    HushlineAudioProcessor processor;
    DeletionWitness witness;

    {
        OpenEditor open (processor);
        ASSERT_NE (open.editor, nullptr);
        auto& knob = open.editor->getPedal().getKnob();

        juce::MouseWheelDetails notch {};
        // One wheel notch upward, with no button held, so the knob turns and shows its value
        // bubble.
        notch.deltaY = 1.0f / 8.0f;
        const juce::Point<float> centre { 50.0f, 50.0f };
        knob.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                               juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                               &knob, &knob, juce::Time::getCurrentTime(), centre,
                                               juce::Time::getCurrentTime(), 0, false),
                             notch);

        auto* bubble = knob.getPopupDisplay();
        ASSERT_NE (bubble, nullptr);
        ASSERT_TRUE (defaultIsOrvane());
        // Watching starts only after the wheel turn, once the bubble exists.
        witness.lookAndFeel = &bubble->getLookAndFeel();
        bubble->addComponentListener (&witness);
    }

    // Leaving the scope closed the only editor, which deleted the bubble along with it.
    ASSERT_TRUE (witness.deleted);
    EXPECT_TRUE (witness.lookAndFeelStillThere);
    // Once the last editor has closed, the plug-in look is no longer the default.
    EXPECT_FALSE (defaultIsOrvane());
}
