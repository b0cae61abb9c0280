#pragma once

// The tool bar of a real editor, on a processor and a preset store in a folder of its own, with
// what the tests of the preset controls need to drive and inspect them. The display follows the
// processor's own notices to its editor, as in a host: nothing refreshes it by hand.

#include "common/ModalWindows.h"
#include "controls/presetbar/ComponentIds.h"
#include "controls/widgets/OrvaneLookAndFeel.h"
#include "controls/presetbar/TopToolBar.h"
#include "editor/HushlineAudioProcessorEditor.h"
#include "presets/PresetTestSupport.h"
#include "presets/PresetsManager.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "state/PluginState.h"

#include <gtest/gtest.h>

namespace ToolBarTestSupport
{
    using namespace PresetTestSupport;
    inline constexpr const char* bassContent = R"(<Hushline><PARAM id="threshold" value="0.17599999904632568359"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)";

    inline float valueOf (HushlineAudioProcessor& processor, const char* id)
    {
        return processor.getParameters().getRawParameterValue (id)->load();
    }

    inline void setValue (HushlineAudioProcessor& processor, const char* id, float newValue)
    {
        auto* parameter = processor.getParameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (newValue));
    }

    /** Gives the processor a current preset id and edited flag as a host restore would. */
    inline void restorePresetState (HushlineAudioProcessor& processor, int presetId, bool edited)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto xml = PluginState::readEnvelope (state.getData(), static_cast<int> (state.getSize()));
        auto tree = juce::ValueTree::fromXml (*xml);
        tree.setProperty (PluginState::currentPresetProperty, presetId, nullptr);
        tree.setProperty (PluginState::editedProperty, edited, nullptr);
        PluginState::writeEnvelope (tree, state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    class ToolBarFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // As in the editor, so dialogs and alert boxes draw in the plug-in's style.
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get());
            openEditor (*store);
        }

        void TearDown() override
        {
            ModalWindows::closeAll();
            closeEditor();
            drainMessageQueue();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        void openEditor (PresetsManager& editorStore)
        {
            editor = std::make_unique<HushlineAudioProcessorEditor> (processor, processor.getParameters(), editorStore);
            toolBar = &editor->getTopToolBar();
        }

        void closeEditor()
        {
            toolBar = nullptr;
            editor.reset();
        }

        /** Lets what the processor posted to its editor about the changes just made arrive: every
            change these tests make happens on the message thread, which posts its notice. */
        void deliverNotices()
        {
            EXPECT_TRUE (drainMessageQueue());
        }

        juce::String shownName() { return control (ID_DROPDOWN_PRESET).getName(); }

        juce::Button& control (const char* id)
        {
            auto* button = dynamic_cast<juce::Button*> (toolBar->findChildWithID (id));
            EXPECT_NE (button, nullptr) << id;
            return *button;
        }

        DropdownButton& dropdown() { return dynamic_cast<DropdownButton&> (control (ID_DROPDOWN_PRESET)); }

        void click (const char* id)
        {
            ModalWindows::click (control (id));
            deliverNotices();
        }

        void load (int id)
        {
            store->loadPreset (processor, id);
            deliverNotices();
        }

        std::vector<std::vector<std::string>> rows (const std::string& where = "1")
        {
            return RawDatabase (folder.databaseFile()).rows ("SELECT id, name, content, catalog FROM presets WHERE " + where);
        }

        /** Answers the topmost alert box by its button; checks the box says what it should. */
        void answerAlert (const juce::String& expectedMessage, const juce::String& buttonText)
        {
            auto* alert = ModalWindows::topmost<juce::AlertWindow>();
            ASSERT_NE (alert, nullptr) << expectedMessage;
            EXPECT_EQ (alert->getName(), "Warning");
            EXPECT_EQ (alert->getDescription(), "Warning. " + expectedMessage);
            EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::QuestionIcon);

            if (buttonText == "escape")
                ModalWindows::pressKey (*alert, juce::KeyPress (juce::KeyPress::escapeKey));
            else
                ModalWindows::click (*ModalWindows::findButton (*alert, buttonText));

            EXPECT_EQ (ModalWindows::numOpen(), 0);
            deliverNotices();
        }

        TemporaryFolder folder;
        std::unique_ptr<PresetsManager> store = std::make_unique<PresetsManager> (folder.get());
        juce::SharedResourcePointer<OrvaneLookAndFeel> lookAndFeel;
        HushlineAudioProcessor processor;
        std::unique_ptr<HushlineAudioProcessorEditor> editor;
        TopToolBar* toolBar = nullptr;
    };
}
