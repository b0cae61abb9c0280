// The preset tool bar inside the editor a host opens: a preset chosen in the real menu moves the
// knob and renames the display through the processor's notice, and a picture of the open menu.

#include "common/ModalWindows.h"
#include "common/ProcessorTestSupport.h"
#include "controls/presetbar/ComponentIds.h"
#include "editor/HushlineAudioProcessorEditor.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

TEST (EditorPresetMenu, AChosenPresetMovesTheKnobAndRenamesTheDisplay)
{
    HushlineAudioProcessor processor;
    ProcessorTestSupport::HostHeldEditor owner (processor.createEditorIfNeeded());
    auto& editor = dynamic_cast<HushlineAudioProcessorEditor&> (*owner);
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);

    auto& dropdown = dynamic_cast<juce::Button&> (*editor.getTopToolBar().findChildWithID (ID_DROPDOWN_PRESET));
    EXPECT_EQ (dropdown.getName(), "Default");

    // Keys go in at once: without a window manager the process has no keyboard focus, and a
    // menu then closes itself at its next timer tick.
    dropdown.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([] { return ModalWindows::openMenus().size() == 1; }));
    auto* categories = ModalWindows::openMenus().getFirst();
    categories->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    categories->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    const auto menus = ModalWindows::openMenus();
    ASSERT_EQ (menus.size(), 2);
    auto* presets = menus.getLast();
    presets->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    presets->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    auto picture = editor.createComponentSnapshot (editor.getLocalBounds().withHeight (200));
    for (auto* menu : menus)
        ModalWindows::paintOver (picture, editor, *menu);
    EXPECT_TRUE (ModalWindows::savePng (picture, juce::File (STILLWAVE_SCREENSHOT_DIR).getChildFile ("editor-preset-menu.png")));

    // The third entry of the only category: "Electric Bass NR".
    presets->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dropdown.getName() == "Electric Bass NR"; }));
    EXPECT_NEAR (editor.getPedal().getKnob().getValue(), 0.176, 1.0e-6);
    EXPECT_EQ (ModalWindows::openMenus().size(), 0);

    // Turning the knob marks the preset edited, through the same notice.
    editor.getPedal().getKnob().setValue (0.5, juce::sendNotificationSync);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return dropdown.getName() == "Electric Bass NR *"; }));

    ModalWindows::closeAll();
}
