// The standalone application as a player starts it on a machine with no sound server and no sound
// card: it comes up with its window painted, and a close request from the desktop ends it through
// the application's quit path (state saved, exit code 0) with nothing on its output but, at most,
// the sound libraries' notes that no server or card is there.

#include "common/SoundServerNotes.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <set>

// Last: Xlib's macros (None, Bool) must not reach the other headers.
#include "standalone/StandaloneProcess.h"

using namespace StandaloneTestSupport;

namespace
{
    // The editor's fixed size; the application's window adds its option bar and the banner.
    constexpr int editorWidth = 400;
    constexpr int editorHeight = 474;

    // The framework's banner that says the input is muted against feedback.
    const juce::Colour bannerColour = juce::Colours::lightgoldenrodyellow;
}

TEST (StandaloneApp, ComesUpWithoutSoundServerOrCardAndQuitsThroughTheFrameworksQuitPath)
{
    const TemporaryHome home;
    const Desktop desktop;
    ASSERT_TRUE (desktop.isOpen()) << "no display: run under xvfb-run";

    StandaloneProcess app (home.folder);
    ASSERT_GT (app.getPid(), 0);

    // Up: a window of its own, at least the editor's size, painted with the pedal and with the
    // framework's banner about the muted input.
    std::optional<Window> window;
    std::vector<juce::uint32> pixels;
    bool moved = false;
    const auto isUp = [&] {
        if (app.hasEnded())
            return true;

        window = desktop.findWindowOf (app.getPid());

        if (! window.has_value())
            return false;

        const auto bounds = desktop.boundsOf (*window);

        if (bounds.getWidth() < editorWidth || bounds.getHeight() < editorHeight)
            return false;

        if (! moved)
        {
            desktop.moveClearOfOthers (*window);
            moved = true;
            return false;
        }

        pixels = desktop.pixelsOf (*window);
        const std::set<juce::uint32> colours (pixels.begin(), pixels.end());
        const auto bannerPixels = std::count (pixels.begin(), pixels.end(), bannerColour.getARGB() & 0xffffffu);
        return colours.size() > 1000 && bannerPixels > 10 * editorWidth;
    };

    ASSERT_TRUE (waitFor (isUp, std::chrono::seconds (60))) << "the window did not come up painted";
    ASSERT_FALSE (app.hasEnded()) << "the application ended by itself:\n"
                                  << app.stderrFile().loadFileAsString();
    EXPECT_EQ (desktop.titleOf (*window), "Stillwave");

    desktop.askToClose (*window);
    ASSERT_TRUE (waitFor ([&] { return app.hasEnded(); }, std::chrono::seconds (60))) << "the application did not quit";

    const auto status = *app.getExitStatus();
    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WEXITSTATUS (status), 0);

    // The framework's quit path stores the plug-in's state with the audio settings.
    const auto settings = home.folder.getChildFile (".config/Stillwave.settings");
    EXPECT_TRUE (settings.loadFileAsString().contains ("filterState")) << settings.getFullPathName();

    juce::StringArray errorLines;
    errorLines.addLines (app.stderrFile().loadFileAsString());
    errorLines.removeEmptyStrings();

    for (const auto& line : errorLines)
        EXPECT_TRUE (SoundServerNotes::isNoteWithoutSoundServer (line.toStdString()))
            << "unexpected on standard error: " << line;

    // The preset store's one line when it closes the database, and nothing else.
    juce::StringArray outputLines;
    outputLines.addLines (app.stdoutFile().loadFileAsString());
    outputLines.removeEmptyStrings();
    EXPECT_LE (outputLines.size(), 1) << outputLines.joinIntoString ("\n");
}

TEST (StandaloneAudio, OffersJackBesideAlsaAndListsNoJackDevicesWithoutAServer)
{
    // A server name nobody runs, so the answer does not depend on the machine.
    ::setenv ("JACK_DEFAULT_SERVER", ("stillwave-test-no-server-" + std::to_string (::getpid())).c_str(), 1);

    juce::AudioDeviceManager devices;
    juce::StringArray typeNames;

    for (auto* type : devices.getAvailableDeviceTypes())
        typeNames.add (type->getTypeName());

    EXPECT_TRUE (typeNames.contains ("ALSA")) << typeNames.joinIntoString (", ");
    ASSERT_TRUE (typeNames.contains ("JACK")) << typeNames.joinIntoString (", ");

    for (auto* type : devices.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != "JACK")
            continue;

        type->scanForDevices();
        EXPECT_TRUE (type->getDeviceNames (false).isEmpty());
        EXPECT_TRUE (type->getDeviceNames (true).isEmpty());
    }

    ::unsetenv ("JACK_DEFAULT_SERVER");
}
