#include "PlayerSession.h"
#include "common/SoundServerNotes.h"

#include <sqlite3.h>

// After the framework's headers: Xlib's macros (None, Bool, Status) must not reach them.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
    /** How a process ended, from its wait status: "on signal N", "with status N", or "still
        running" when it has not. */
    std::string describeExit (const std::optional<int>& status)
    {
        if (! status.has_value())
            return "still running";

        return WIFSIGNALED (*status) ? "on signal " + std::to_string (WTERMSIG (*status))
                                     : "with status " + std::to_string (WEXITSTATUS (*status));
    }

    constexpr const char* applicationClass = "Stillwave";
    constexpr const char* mainWindowName = "Stillwave";

    // The preset name's body colour, which the plug-in window is found by.
    constexpr juce::uint32 dropdownColour = 0xff956d18;
    constexpr juce::uint32 dropdownHoverColour = 0xffb3965a;
    constexpr juce::uint32 menuHighlightColour = 0xff333333;
    const juce::Rectangle<int> dropdownBounds { 52, 9, 150, 26 };
    const juce::Rectangle<int> saveButtonFace { 230, 12, 50, 20 };

    // How long a click holds the button down, as a hand does.
    constexpr int buttonHoldMs = 80;

    // The time between two notches of a wheel turned by a hand.
    constexpr int wheelNotchMs = 40;

    // How long a hand rests on a target before pressing (see PlayerSession::arriveAt).
    constexpr int handSettleMs = 150;

    // How often a waiting hand stirs (see PlayerSession::Hand).
    constexpr int handStirMs = 700;

    // How long a fresh menu ignores clicks (the framework's rule), with a margin.
    constexpr int menuClickGuardMs = 400;

    // Rows of the preset menu: a 2-pixel border, then 20 pixels a row.
    constexpr int menuBorder = 2;
    constexpr int menuRowHeight = 20;

    std::string propertyText (Display* display, ::Window window, const char* property)
    {
        const auto atom = XInternAtom (display, property, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string text;

        const auto status = XGetWindowProperty (display, window, atom, 0, 1024, False, AnyPropertyType,
                                                &type, &format, &count, &remaining, &data);

        if (status == Success && data != nullptr)
        {
            if (format == 8)
                text.assign (reinterpret_cast<const char*> (data), count);

            XFree (data);
        }

        return text;
    }

    bool isApplicationWindow (Display* display, ::Window window)
    {
        XClassHint hint {};

        if (XGetClassHint (display, window, &hint) == 0)
            return false;

        const auto matches = hint.res_class != nullptr && std::string (hint.res_class) == applicationClass;

        if (hint.res_name != nullptr)
            XFree (hint.res_name);

        if (hint.res_class != nullptr)
            XFree (hint.res_class);

        return matches;
    }

    void collectWindows (Display* display, ::Window window, std::vector<PlayerSession::Window>& found)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        // Bottom to top, as the server stacks them.
        for (unsigned int i = 0; i < count; ++i)
        {
            const auto child = children[i];
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, child, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;

            if (isApplicationWindow (display, child))
            {
                int x = 0, y = 0;
                ::Window unused = 0;
                XTranslateCoordinates (display, child, root, 0, 0, &x, &y, &unused);

                auto name = propertyText (display, child, "_NET_WM_NAME");

                if (name.empty())
                    name = propertyText (display, child, "WM_NAME");

                found.push_back ({ child, name, { x, y, attributes.width, attributes.height } });
            }
            else
            {
                // The window manager's frames hold the application's windows.
                collectWindows (display, child, found);
            }
        }

        if (children != nullptr)
            XFree (children);
    }

    /** The longest run of one exact colour in a row of a picture: its first x and its length. */
    std::pair<int, int> longestRun (const juce::Image& picture, int y, juce::Colour colour)
    {
        std::pair<int, int> best { 0, 0 };
        int start = 0, length = 0;

        for (int x = 0; x < picture.getWidth(); ++x)
        {
            if (picture.getPixelAt (x, y) == colour)
            {
                if (length++ == 0)
                    start = x;

                if (length > best.second)
                    best = { start, length };
            }
            else
            {
                length = 0;
            }
        }

        return best;
    }
}

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    // A scaled picture repainted in parts can come out a level or two apart where a part ends;
    // the eye sees no difference, and nothing the tests look for is that faint.
    constexpr int tolerance = 8;

    const auto near = [] (juce::uint8 p, juce::uint8 q) { return std::abs (static_cast<int> (p) - static_cast<int> (q)) <= tolerance; };

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (! (near (p.getRed(), q.getRed()) && near (p.getGreen(), q.getGreen()) && near (p.getBlue(), q.getBlue())))
                return false;
        }
    }

    return true;
}

//==============================================================================
PlayerSession::PlayerSession (int displayScale)
    : scale (displayScale),
      folder (juce::File::createTempFile ("_stillwave_player"))
{
    const auto home = folder.getChildFile ("home");
    const auto logs = folder.getChildFile ("logs");
    folder.getChildFile ("presets").createDirectory();
    logs.createDirectory();

    // The framework reads a screen's scale from the desktop settings (GNOME's scaling factor,
    // asked through gsettings); the session's home gives the application a settings file.
    const auto settings = home.getChildFile (".config/glib-2.0/settings/keyfile");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("[org/gnome/desktop/interface]\nscaling-factor=uint32 " + juce::String (scale) + "\n");

    display = std::make_unique<VirtualDisplay> (scale == 1 ? 1280 : 1920, scale == 1 ? 1024 : 1600, 96 * scale,
                                                home.getFullPathName().toStdString(), logs.getFullPathName().toStdString());

    if (! display->isReady())
    {
        startProblem = "the virtual display or its window manager did not start";
        return;
    }

    Subprocess::Options options;
    options.arguments = { STILLWAVE_STANDALONE_PATH };
    options.environment = { { "DISPLAY", display->getName() },
                            { "HOME", home.getFullPathName().toStdString() },
                            { "XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toStdString() },
                            { "GSETTINGS_BACKEND", "keyfile" },
                            { "STILLWAVE_PRESETS_DIR", folder.getChildFile ("presets").getFullPathName().toStdString() } };
#if STILLWAVE_SANITIZED_APPLICATION
    // System libraries the application loads and unloads while it runs (sound, input methods)
    // leave allocations the leak checker cannot attribute once their code is gone. The leak
    // check stays with the unit tests; any memory error still ends the application and shows
    // on its standard error, which fails the session.
    if (const auto* inherited = std::getenv ("ASAN_OPTIONS"))
        options.environment.push_back ({ "ASAN_OPTIONS", std::string (inherited) + ":detect_leaks=0" });
    else
        options.environment.push_back ({ "ASAN_OPTIONS", "detect_leaks=0" });
#endif

    options.outputPath = logs.getChildFile ("application.out").getFullPathName().toStdString();
    options.errorPath = logs.getChildFile ("application.err").getFullPathName().toStdString();

    // The pointer starts in the middle of the screen, over the window: out of the way first, so
    // that nothing shows a hover colour when the window is looked for.
    moveToOnScreen ({ 0, 0 });
    application = std::make_unique<Subprocess> (options);

    if (waitUntil ([this] { return locateEditor(); }, startTimeoutMs))
    {
        saveButtonAtRest = grabEditor (saveButtonFace);
    }
    else
    {
        const auto mains = windowsNamed (mainWindowName);

        if (! application->isRunning())
            startProblem = "the application ended (" + describeEnd() + ")";
        else if (mains.empty())
            startProblem = "the application's window did not show";
        else
            startProblem = "the plug-in window was not found at scale " + std::to_string (scale);

        if (! mains.empty())
            savePicture (grabScreen (mains.front().bounds), "player/start-problem.png");
    }
}

std::string PlayerSession::describeEnd()
{
    auto end = describeExit (application->waitForExit (0));

    if (const auto said = errorOutput(); ! said.empty())
        end += "; it printed: " + said;

    return end;
}

PlayerSession::~PlayerSession()
{
    application.reset();
    display.reset();
    folder.deleteRecursively();
}

bool PlayerSession::locateEditor()
{
    const auto mains = windowsNamed (mainWindowName);

    if (mains.empty() || ! application->isRunning())
        return false;

    const auto window = mains.front().bounds;
    const auto picture = grabScreen (window);
    const juce::Colour colour (dropdownColour);

    // The first row that holds a long run of the name's colour is the name's top edge; a few
    // rows further the run spans the whole body, whose width gives the scale.
    for (int y = 0; y < picture.getHeight(); ++y)
    {
        if (longestRun (picture, y, colour).second < 100)
            continue;

        std::pair<int, int> body { 0, 0 };

        for (int row = y; row < juce::jmin (picture.getHeight(), y + 4 * scale); ++row)
            if (const auto run = longestRun (picture, row, colour); run.second > body.second)
                body = run;

        // The right edge is antialiased: the run may stop a pixel short.
        if (std::abs (body.second - dropdownBounds.getWidth() * scale) > 2 * scale)
            return false;

        // clang-format off
        editorOrigin = window.getPosition() + juce::Point<int> (body.first - dropdownBounds.getX() * scale,
                                                                y - dropdownBounds.getY() * scale);
        // clang-format on
        return true;
    }

    return false;
}

//==============================================================================
juce::Point<int> PlayerSession::toScreen (juce::Point<int> editorPosition) const
{
    return editorOrigin.value_or (juce::Point<int>()) + editorPosition * scale;
}

juce::Rectangle<int> PlayerSession::editorAreaOnScreen (juce::Rectangle<int> editorArea) const
{
    return { toScreen (editorArea.getPosition()), toScreen (editorArea.getBottomRight()) };
}

void PlayerSession::flush() const
{
    XSync (display->getConnection(), False);
}

void PlayerSession::moveToOnScreen (juce::Point<int> screenPosition)
{
    XTestFakeMotionEvent (display->getConnection(), -1, screenPosition.x, screenPosition.y, CurrentTime);
    flush();
}

void PlayerSession::arriveAt (juce::Point<int> screenPosition)
{
    moveToOnScreen (screenPosition);

    // A hand comes to rest on the target before it presses. It matters on X11: after a menu or a
    // text editor has asked for the live pointer state, the framework takes the button state for
    // the next pointer move it reads from the live pointer, so a press that is already down by
    // then is put where the pointer was before the move.
    std::this_thread::sleep_for (std::chrono::milliseconds (handSettleMs));
}

void PlayerSession::clickOnScreen (juce::Point<int> screenPosition)
{
    arriveAt (screenPosition);
    XTestFakeButtonEvent (display->getConnection(), 1, True, CurrentTime);
    flush();

    // A finger holds the button for a moment: the framework's menus tell a click from a
    // press by the button's state when they look, on a timer.
    std::this_thread::sleep_for (std::chrono::milliseconds (buttonHoldMs));
    XTestFakeButtonEvent (display->getConnection(), 1, False, CurrentTime);
    flush();
}

bool PlayerSession::clickOnceLit (juce::Point<int> screenPosition, const std::function<bool()>& isLit)
{
    moveToOnScreen (screenPosition);

    if (! waitUntil (isLit))
        return false;

    clickOnScreen (screenPosition);
    return true;
}

void PlayerSession::moveTo (juce::Point<int> editorPosition)
{
    moveToOnScreen (toScreen (editorPosition));
}

void PlayerSession::click (juce::Point<int> editorPosition)
{
    clickOnScreen (toScreen (editorPosition));
}

void PlayerSession::drag (juce::Point<int> from, juce::Point<int> to)
{
    auto* connection = display->getConnection();
    arriveAt (toScreen (from));
    XTestFakeButtonEvent (connection, 1, True, CurrentTime);
    flush();

    // In steps, as a hand moves: the knob follows the way the pointer travels.
    constexpr int steps = 10;

    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    XTestFakeButtonEvent (connection, 1, False, CurrentTime);
    flush();
}

void PlayerSession::turnWheel (juce::Point<int> editorPosition, int notchesUp)
{
    arriveAt (toScreen (editorPosition));

    // Buttons 4 and 5 are the wheel's notches up and down.
    const auto button = notchesUp > 0 ? 4u : 5u;

    for (int i = 0; i < std::abs (notchesUp); ++i)
    {
        // A wheel's notches come some milliseconds apart; the framework's slider takes two of the
        // same millisecond for one event reported twice.
        if (i > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (wheelNotchMs));

        XTestFakeButtonEvent (display->getConnection(), button, True, CurrentTime);
        XTestFakeButtonEvent (display->getConnection(), button, False, CurrentTime);
        flush();
    }
}

void PlayerSession::type (const std::string& text)
{
    auto* connection = display->getConnection();
    const auto shift = XKeysymToKeycode (connection, XK_Shift_L);

    for (const auto character : text)
    {
        // Printable ASCII characters are their own key symbols.
        const auto symbol = static_cast<KeySym> (static_cast<unsigned char> (character));
        const auto code = XKeysymToKeycode (connection, symbol);

        if (code == 0)
            continue;

        const auto needsShift = XkbKeycodeToKeysym (connection, code, 0, 0) != symbol;

        if (needsShift)
            XTestFakeKeyEvent (connection, shift, True, CurrentTime);

        XTestFakeKeyEvent (connection, code, True, CurrentTime);
        XTestFakeKeyEvent (connection, code, False, CurrentTime);

        if (needsShift)
            XTestFakeKeyEvent (connection, shift, False, CurrentTime);
    }

    flush();
}

void PlayerSession::pressKey (const std::string& keyName)
{
    auto* connection = display->getConnection();
    const auto code = XKeysymToKeycode (connection, XStringToKeysym (keyName.c_str()));
    XTestFakeKeyEvent (connection, code, True, CurrentTime);
    XTestFakeKeyEvent (connection, code, False, CurrentTime);
    flush();
}

//==============================================================================
juce::Image PlayerSession::grabScreen (juce::Rectangle<int> screenArea) const
{
    auto* connection = display->getConnection();
    const auto screen = juce::Rectangle<int> (DisplayWidth (connection, 0), DisplayHeight (connection, 0));
    const auto area = screenArea.getIntersection (screen);
    juce::Image picture (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);

    if (area.isEmpty())
        return picture;

    auto* grabbed = XGetImage (connection, DefaultRootWindow (connection), area.getX(), area.getY(),
                               static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                               AllPlanes, ZPixmap);

    if (grabbed == nullptr)
        return picture;

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            pixels.setPixelColour (x, y, juce::Colour (static_cast<juce::uint32> (XGetPixel (grabbed, x, y)) | 0xff000000u));

    XDestroyImage (grabbed);
    return picture;
}

juce::Image PlayerSession::grabEditor (juce::Rectangle<int> editorArea) const
{
    return grabScreen (editorAreaOnScreen (editorArea));
}

std::vector<PlayerSession::Window> PlayerSession::windows() const
{
    std::vector<Window> found;
    auto* connection = display->getConnection();
    collectWindows (connection, DefaultRootWindow (connection), found);
    return found;
}

std::vector<PlayerSession::Window> PlayerSession::windowsNamed (const std::string& name) const
{
    std::vector<Window> found;

    for (const auto& w : windows())
        if (w.name == name)
            found.push_back (w);

    return found;
}

std::vector<PlayerSession::Window> PlayerSession::otherWindows() const
{
    std::vector<Window> found;

    for (const auto& w : windows())
        if (w.name != mainWindowName && w.name != "menu")
            found.push_back (w);

    return found;
}

bool PlayerSession::hasKeyboardFocus (const Window& window) const
{
    auto* connection = display->getConnection();
    ::Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (connection, &focused, &revertTo);

    // The focus may sit on a window inside the application's own.
    while (focused != 0 && focused != PointerRoot && focused != window.id)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (connection, focused, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            XFree (children);

        focused = parent == root ? 0 : parent;
    }

    return focused == window.id;
}

bool PlayerSession::waitUntil (const std::function<bool()>& condition, int timeoutMs, Hand hand)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds (timeoutMs);
    auto nextStir = start + std::chrono::milliseconds (handStirMs);

    while (! condition())
    {
        const auto now = std::chrono::steady_clock::now();

        if (now >= deadline)
            return false;

        if (hand == Hand::restless && now >= nextStir)
        {
            auto* connection = display->getConnection();
            ::Window root = 0, child = 0;
            int x = 0, y = 0, windowX = 0, windowY = 0;
            unsigned int mask = 0;
            XQueryPointer (connection, DefaultRootWindow (connection), &root, &child, &x, &y, &windowX, &windowY, &mask);
            XTestFakeMotionEvent (connection, -1, x + 1, y, CurrentTime);
            XTestFakeMotionEvent (connection, -1, x, y, CurrentTime);
            flush();
            nextStir = now + std::chrono::milliseconds (handStirMs);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

bool PlayerSession::settle()
{
    return arriveSeen (restingPlace());
}

bool PlayerSession::arriveSeen (juce::Point<int> editorPosition)
{
    if (! hoverSaveButton())
        return false;

    moveTo (editorPosition);
    return waitUntil ([this] { return ! saveButtonHovered(); });
}

bool PlayerSession::hoverSaveButton()
{
    const auto face = editorAreaOnScreen (saveButtonFace);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (defaultTimeoutMs);
    int nudge = 0;

    // A pointer that arrives while a closing menu still holds the window shows no hover until
    // it moves again, so it moves by a pixel now and then, as a hand on a mouse does.
    do
    {
        moveToOnScreen (face.getCentre() + juce::Point<int> (nudge++ % 3, 0));

        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
    while (! waitUntil ([this] { return saveButtonHovered(); }, 500));

    return true;
}

bool PlayerSession::saveButtonHovered() const
{
    return ! samePicture (grabScreen (editorAreaOnScreen (saveButtonFace)), saveButtonAtRest);
}

//==============================================================================
juce::Point<int> PlayerSession::menuRowCentre (const Window& menu, int row) const
{
    return { menu.bounds.getCentreX(), menu.bounds.getY() + (menuBorder + row * menuRowHeight + menuRowHeight / 2) * scale };
}

bool PlayerSession::rowIsHighlighted (const Window& menu, int row) const
{
    const auto centre = menuRowCentre (menu, row);
    const auto spot = juce::Rectangle<int> (menu.bounds.getX() + 6 * scale, centre.y, 1, 1);
    return grabScreen (spot).getPixelAt (0, 0) == juce::Colour (menuHighlightColour);
}

::testing::AssertionResult PlayerSession::openPresetMenu()
{
    // Waiting for the light matters most right after a menu closed: the framework then takes the
    // button's state for a pointer move it has not read yet from the live pointer.
    const auto body = editorAreaOnScreen ({ dropdownBounds.getX() + 3, dropdownBounds.getBottom() - 4, 1, 1 });
    const auto lit = [&] { return grabScreen (body).getPixelAt (0, 0) == juce::Colour (dropdownHoverColour); };

    if (! clickOnceLit (toScreen (dropdownBounds.getCentre()), lit))
        return ::testing::AssertionFailure() << "the preset name did not light up under the pointer";

    if (! waitUntil ([this] { return menus().size() == 1; }))
        return ::testing::AssertionFailure() << "the preset menu did not open (" << menus().size() << " menus)";

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayerSession::choosePreset (int row)
{
    if (auto opened = openPresetMenu(); ! opened)
        return opened;

    // The menu follows the pointer on a timer: each row is clicked once it shows it is under
    // the pointer, as a player's eye would wait for it.
    const auto categories = menus().front();
    moveToOnScreen (menuRowCentre (categories, 0));

    if (! waitUntil ([this] { return menus().size() == 2; }))
        return ::testing::AssertionFailure() << "the category did not open (" << menus().size() << " menus)";

    const auto presetsShown = std::chrono::steady_clock::now();
    const auto presets = menus().back();
    moveToOnScreen (menuRowCentre (presets, row));

    if (! waitUntil ([&] { return rowIsHighlighted (presets, row); }))
        return ::testing::AssertionFailure() << "row " << row << " was not highlighted";

    // A menu takes no click in its first quarter second, so that the release of the click
    // that opened it chooses nothing; a player's hand is never that quick.
    std::this_thread::sleep_until (presetsShown + std::chrono::milliseconds (menuClickGuardMs));
    clickOnScreen (menuRowCentre (presets, row));

    if (! waitUntil ([this] { return menus().empty(); }))
        return ::testing::AssertionFailure() << "the menu stayed open after the click (" << menus().size() << " menus)";

    return ::testing::AssertionSuccess();
}

//==============================================================================
juce::File PlayerSession::presetFile() const
{
    return folder.getChildFile ("presets").getChildFile ("Presets.db");
}

std::vector<std::vector<std::string>> PlayerSession::presetRows (const std::string& where) const
{
    // Read-only, so a look never creates the file, and patient, because the application may be
    // writing at that moment.
    sqlite3* opened = nullptr;
    std::vector<std::vector<std::string>> rows;

    if (sqlite3_open_v2 (presetFile().getFullPathName().toRawUTF8(), &opened, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close (opened);
        ADD_FAILURE() << "cannot open " << presetFile().getFullPathName();
        return rows;
    }

    const std::unique_ptr<sqlite3, int (*) (sqlite3*)> database (opened, sqlite3_close);
    sqlite3_busy_timeout (database.get(), defaultTimeoutMs);

    const auto sql = "SELECT id, name, content, catalog FROM presets WHERE " + where + " ORDER BY id";
    sqlite3_stmt* raw = nullptr;

    if (sqlite3_prepare_v2 (database.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
    {
        ADD_FAILURE() << sqlite3_errmsg (database.get()) << " in " << sql;
        return rows;
    }

    const std::unique_ptr<sqlite3_stmt, int (*) (sqlite3_stmt*)> statement (raw, sqlite3_finalize);
    int result = SQLITE_ROW;

    while ((result = sqlite3_step (statement.get())) == SQLITE_ROW)
    {
        std::vector<std::string> row;

        for (int column = 0; column < sqlite3_column_count (statement.get()); ++column)
        {
            const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement.get(), column));
            row.emplace_back (text != nullptr ? text : "NULL");
        }

        rows.push_back (std::move (row));
    }

    if (result != SQLITE_DONE)
        ADD_FAILURE() << sqlite3_errmsg (database.get()) << " in " << sql;

    return rows;
}

bool PlayerSession::changePresetFile (const std::string& sql) const
{
    sqlite3* opened = nullptr;
    const auto result = sqlite3_open_v2 (presetFile().getFullPathName().toRawUTF8(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*) (sqlite3*)> database (opened, sqlite3_close);

    if (result != SQLITE_OK)
        return false;

    sqlite3_busy_timeout (database.get(), defaultTimeoutMs);
    return sqlite3_exec (database.get(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<int> PlayerSession::applicationExit()
{
    return application->isRunning() ? std::nullopt : application->waitForExit (0);
}

::testing::AssertionResult PlayerSession::quit()
{
    const auto mains = windowsNamed (mainWindowName);

    if (mains.empty())
        return ::testing::AssertionFailure() << "the application's window was gone";

    // Menus, dialogs and alert boxes left open go first, as a player closes them before the
    // window; escape closes each of them without storing anything.
    const auto nothingOpen = [this] { return menus().empty() && otherWindows().empty(); };

    for (int attempt = 0; attempt < 5 && ! nothingOpen(); ++attempt)
    {
        pressKey ("Escape");
        waitUntil (nothingOpen, 5000);
    }

    auto* connection = display->getConnection();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = mains.front().id;
    event.xclient.message_type = XInternAtom (connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (connection, mains.front().id, False, NoEventMask, &event);
    flush();

    // The close request can sit unread like any other event (see Hand), so the hand stays
    // restless while the application ends.
    waitUntil ([this] { return ! application->isRunning(); });
    const auto status = application->waitForExit (0);

    if (! status.has_value())
        return ::testing::AssertionFailure() << "the application was still running";

    if (WIFSIGNALED (*status) || WEXITSTATUS (*status) != 0)
        return ::testing::AssertionFailure() << "the application ended " << describeExit (status);

    return ::testing::AssertionSuccess();
}

std::string PlayerSession::errorOutput() const
{
    std::ifstream in (folder.getChildFile ("logs/application.err").getFullPathName().toStdString());
    std::string line, kept;

    while (std::getline (in, line))
        if (! SoundServerNotes::isNoteWithoutSoundServer (line))
            kept += line + "\n";

    return kept;
}

juce::File PlayerSession::pictureFolder()
{
    return juce::File (STILLWAVE_SCREENSHOT_DIR).getChildFile ("screenshots");
}

bool PlayerSession::savePicture (const juce::Image& picture, const juce::String& fileName)
{
    const auto file = pictureFolder().getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out);
}
