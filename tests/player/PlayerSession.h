#pragma once

#include "Subprocess.h"
#include "VirtualDisplay.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/** The standalone application played as a player plays it: on a virtual display of its own with a
    plain window manager, driven by real input events (pointer moves, clicks, drags, the wheel and
    keys, through the X server's test extension), watched through screenshots, with its presets in
    a folder of the session's own.

    Positions inside the plug-in window are given in the editor's own pixels (the 400 x 474 window
    at normal scale) and turned into screen pixels here, whatever the display scale. Everything
    the application does in answer is awaited as a condition, never for a fixed time.
*/
class PlayerSession
{
public:
    /** A window of the application on the screen: the plug-in window, a menu, a dialog, an alert. */
    struct Window
    {
        unsigned long id = 0;
        std::string name;
        juce::Rectangle<int> bounds;
    };

    static constexpr int defaultTimeoutMs = 30000;
    static constexpr int startTimeoutMs = 60000;

    /** displayScale 2 runs the application as on a high-density screen. */
    explicit PlayerSession (int displayScale = 1);
    ~PlayerSession();

    /** True once the application's window is on the screen and painted. */
    bool isReady() const noexcept { return editorOrigin.has_value(); }

    /** What went wrong when the session is not ready. */
    const std::string& getStartProblem() const noexcept { return startProblem; }
    int getScale() const noexcept { return scale; }

    //==============================================================================
    // Input at places in the editor.
    juce::Point<int> toScreen (juce::Point<int> editorPosition) const;
    void moveTo (juce::Point<int> editorPosition);
    void click (juce::Point<int> editorPosition);
    void drag (juce::Point<int> from, juce::Point<int> to);
    /** Moves the pointer to a place in the editor and waits until the application has read the
        move: the pointer first visits the SAVE button until its hover colour shows, and the move
        away from it is read once that colour is gone. Needed before a press on a control that
        shows no hover of its own, when the application may lag behind (a press that comes before
        the move is read lands where the pointer was). False when the window does not answer. */
    bool arriveSeen (juce::Point<int> editorPosition);
    void turnWheel (juce::Point<int> editorPosition, int notchesUp);

    // Input at places on the screen (dialogs and alerts live in windows of their own).
    void moveToOnScreen (juce::Point<int> screenPosition);
    void clickOnScreen (juce::Point<int> screenPosition);
    /** Moves onto a control and clicks it once it lights up under the pointer, as a player's eye
        waits for it: when the application lags, a press that comes before it has read the move is
        put where the pointer was before. False, with nothing pressed, when it never lights up. */
    bool clickOnceLit (juce::Point<int> screenPosition, const std::function<bool()>& isLit);

    void type (const std::string& text);
    /** A key by its X name, such as "Escape" or "Return". */
    void pressKey (const std::string& keyName);

    //==============================================================================
    // What is on the screen.
    juce::Image grabScreen (juce::Rectangle<int> screenArea) const;
    juce::Image grabEditor (juce::Rectangle<int> editorArea) const;
    juce::Rectangle<int> editorAreaOnScreen (juce::Rectangle<int> editorArea) const;

    /** The application's windows that are showing, in stacking order. */
    std::vector<Window> windows() const;
    std::vector<Window> windowsNamed (const std::string& name) const;
    std::vector<Window> menus() const { return windowsNamed ("menu"); }

    /** The application's windows besides the plug-in window and its menus: dialogs and alerts. */
    std::vector<Window> otherWindows() const;

    /** Whether keys typed now go to the window: the window manager made it the active one. */
    bool hasKeyboardFocus (const Window& window) const;

    /** How the hand rests on the mouse while the session waits for the application. */
    enum class Hand
    {
        /** Now and then the pointer moves by a pixel and back, as a hand on a mouse does. The
            framework on X11 reads events that reached the client library's queue during one of
            its own requests only once the connection has something new to read; a player's
            restless hand provides that, a test that keeps still would leave them there. */
        restless,

        /** The pointer keeps still, for checks that must not be helped along by new events. */
        still
    };

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = defaultTimeoutMs,
                    Hand hand = Hand::restless);

    /** Waits until the application has handled every input sent so far and painted what followed
        from it: the pointer visits the SAVE button until its hover colour shows, then rests on
        the empty strip at the tool bar's left until it is gone. False when the plug-in window
        does not answer, for instance because a modal window blocks it. */
    bool settle();

    /** The pointer's resting place: the strip left of the preset name, where nothing reacts. */
    static juce::Point<int> restingPlace() { return { 20, 22 }; }

    //==============================================================================
    // The preset menu, used as a player uses it.
    ::testing::AssertionResult openPresetMenu();
    /** Opens the menu, the first category and clicks the preset at the given row. */
    ::testing::AssertionResult choosePreset (int row);
    juce::Point<int> menuRowCentre (const Window& menu, int row) const;
    bool rowIsHighlighted (const Window& menu, int row) const;

    //==============================================================================
    // What was stored.
    juce::File presetFile() const;
    std::vector<std::vector<std::string>> presetRows (const std::string& where = "1") const;

    /** Changes the preset file behind the application's back, as another program would. */
    bool changePresetFile (const std::string& sql) const;

    /** Closes the plug-in window as the window manager's close does; true when the application
        then ended by itself with exit status 0. */
    ::testing::AssertionResult quit();

    /** Whether the application has ended, and how: its wait status once it has. */
    std::optional<int> applicationExit();

    /** What the application wrote to its standard error, less the sound library's notes about
        missing sound cards (the test machines have none). */
    std::string errorOutput() const;

    /** Where pictures of this session go, in the build folder. */
    static juce::File pictureFolder();
    static bool savePicture (const juce::Image& picture, const juce::String& fileName);

private:
    /** How the application ended, and what it said on its standard error besides the sound
        libraries' notes. */
    std::string describeEnd();

    void arriveAt (juce::Point<int> screenPosition);
    /** The pointer visits the SAVE button until its hover colour shows. */
    bool hoverSaveButton();
    bool saveButtonHovered() const;
    bool locateEditor();
    void flush() const;

    int scale;
    juce::File folder;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<Subprocess> application;
    std::optional<juce::Point<int>> editorOrigin;
    juce::Image saveButtonAtRest;
    std::string startProblem;
};

/** Whether two pictures look the same: pixel for pixel, within a few levels of each colour. */
bool samePicture (const juce::Image& a, const juce::Image& b);
