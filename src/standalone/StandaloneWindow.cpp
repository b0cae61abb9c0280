/*
 * The application's window owns the host and holds the content, with an Options button over the
 * title bar. The button opens a menu for the audio settings and for MIDI footswitch learning. Menu
 * picks arrive asynchronously and go through handleMenuResult, and changes in learning appear on
 * the status line. The window's position is read from the host's settings, clamped to the display
 * it falls on, and written back when the window goes. The content holding the editor is destroyed
 * before the host holding the processor.
 */
#include "standalone/StandaloneWindow.h"

#include "standalone/AudioSettingsPanel.h"

namespace
{
    enum MenuItem
    {
        // Starts at 1 because a dismissed popup menu reports 0, which handleMenuResult's default
        // case ignores.
        audioSettingsItem = 1,
        learnOnOffItem,
        learnNextItem,
        learnPreviousItem,
        cancelLearningItem,
        forgetMidiItem
    };
}

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet& settings)
    : juce::DocumentWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      host (std::make_unique<StandaloneHost> (settings))
{
    // False keeps these buttons on the right, leaving the left of the title bar to the Options
    // button.
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    // Added through Component so the button becomes a child of the window frame itself and can sit
    // over the title bar.
    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptionsMenu(); };

    auto content = std::make_unique<StandaloneContent> (*host);
    content->onSettingsRequested = [this] { showAudioSettings(); };
    // True makes the window follow the content's size later too, such as when the muted-input bar
    // appears or goes.
    setContentOwned (content.release(), true);
    // Cleared in the destructor before the content goes, since showLearning reaches into the
    // content.
    host->getFootswitch().onLearningChanged = [this] { showLearning(); };
    setResizable (false, false);

    // Last, so the window already has the content's size when it is placed.
    placeOnScreen (settings);
}

StandaloneWindow::~StandaloneWindow()
{
    host->getSettings().setValue (windowXKey, getX());
    host->getSettings().setValue (windowYKey, getY());

    // The editor goes before the processor it shows.
    host->getFootswitch().onLearningChanged = nullptr;
    clearContentComponent();
    host = nullptr;
}

void StandaloneWindow::placeOnScreen (juce::PropertySet& settings)
{
    // If either coordinate is missing from the settings, the window is centred.
    constexpr int unset = -100;
    const auto x = settings.getIntValue (windowXKey, unset);
    const auto y = settings.getIntValue (windowYKey, unset);
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (x != unset && y != unset)
    {
        const auto limits = displays.getDisplayForRect ({ x, y, getWidth(), getHeight() })->userArea;
        // Keeps the whole window inside the display's user area where it fits. Example: an area
        // 1920 wide, a window 500 wide and a saved x of 1800 give 1420. jmax keeps the range valid
        // when the window is wider than the area, pinning it to the left edge.
        setTopLeftPosition (juce::jlimit (limits.getX(), juce::jmax (limits.getX(), limits.getRight() - getWidth()), x),
                            juce::jlimit (limits.getY(), juce::jmax (limits.getY(), limits.getBottom() - getHeight()), y));
    }
    else
    {
        centreWithSize (getWidth(), getHeight());
    }
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneWindow::closeButtonPressed()
{
    // Goes through the application's quit request, which saves the host's state and closes any
    // open menu or dialog first.
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void StandaloneWindow::showOptionsMenu()
{
    auto& footswitch = host->getFootswitch();
    // Each learn item names its action and, when one is assigned, the current assignment.
    const auto itemFor = [&footswitch] (MidiFootswitch::Action action) {
        const auto assignment = footswitch.getAssignment (action);
        return "Learn MIDI for " + MidiFootswitch::describe (action)
            + (assignment.has_value() ? " (now " + assignment->describe() + ")" : juce::String()) + "...";
    };

    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem (learnOnOffItem, itemFor (MidiFootswitch::Action::onOff));
    menu.addItem (learnNextItem, itemFor (MidiFootswitch::Action::nextPreset));
    menu.addItem (learnPreviousItem, itemFor (MidiFootswitch::Action::previousPreset));

    // Offered only while an action is being learnt.
    if (footswitch.getLearning().has_value())
        menu.addItem (cancelLearningItem, "Stop learning");

    menu.addItem (forgetMidiItem, "Forget MIDI assignments");

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton),
                        [safeThis = juce::Component::SafePointer<StandaloneWindow> (this)] (int result) {
                            if (safeThis != nullptr)
                                safeThis->handleMenuResult (result);
                        });
}

void StandaloneWindow::handleMenuResult (int result)
{
    auto& footswitch = host->getFootswitch();

    switch (result)
    {
        case audioSettingsItem: showAudioSettings(); break;
        case learnOnOffItem: footswitch.learn (MidiFootswitch::Action::onOff); break;
        case learnNextItem: footswitch.learn (MidiFootswitch::Action::nextPreset); break;
        case learnPreviousItem: footswitch.learn (MidiFootswitch::Action::previousPreset); break;
        case cancelLearningItem: footswitch.cancelLearning(); break;
        case forgetMidiItem: footswitch.forgetAll(); break;
        default: break;
    }
}

void StandaloneWindow::showLearning()
{
    // No content, or content of another type, means there is nowhere to show the prompt.
    auto* content = dynamic_cast<StandaloneContent*> (getContentComponent());

    if (content == nullptr)
        return;

    const auto learning = host->getFootswitch().getLearning();
    // An empty message gives the status line back to the device description.
    content->getStatusLine().setMessage (learning.has_value() ? "Press the MIDI pedal or key for " + MidiFootswitch::describe (*learning) + "..."
                                                              : juce::String());
}

void StandaloneWindow::showAudioSettings()
{
    juce::DialogWindow::LaunchOptions options;
    auto panel = std::make_unique<AudioSettingsPanel> (*host);
    // The dialog owns the panel and deletes it when it closes.
    options.content.setOwned (panel.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}
