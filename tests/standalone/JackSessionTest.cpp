// The standalone application with a real JACK server (jackd2's dummy backend under a private
// name, started and stopped here) as a guitarist meets it: JACK at the first start with its ports
// connected to the system's, a mono guitar on input 1 in both outputs exactly as the renderer
// renders it, a server that stops (said on the screen) and comes back (the sound returns by
// itself), a server that starts after the application, a MIDI footswitch, and the gate lamp
// lighting on the server's silence.

#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "standalone/JackTestClient.h"
#include "standalone/JackTestServer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>

// Last: Xlib's macros (None, Bool) must not reach the other headers.
#include "standalone/StandaloneProcess.h"

#include <X11/extensions/XTest.h>

using namespace StandaloneTestSupport;

namespace
{
    // The status line's lamps, as the application paints them.
    constexpr juce::uint32 learningLamp = 0x4f8fdf;
    constexpr juce::uint32 runningLamp = 0x3fbf4f;
    constexpr juce::uint32 waitingLamp = 0xe19f11;
    constexpr juce::uint32 stoppedLamp = 0xd83a2c;

    // The sound: two seconds of plucks with a pause, over hiss; the renderer is given the same
    // behind a stretch of silence, as the application hears silence before it.
    constexpr int leadFrames = 2 * JackTestServer::sampleRate;
    constexpr int signalFrames = 2 * JackTestServer::sampleRate;

    // How long the application may take to come back after the server did.
    constexpr auto reconnectLimit = std::chrono::seconds (10);

    const std::string appIn1 = "Stillwave:in_1";

    std::vector<float> makeGuitar()
    {
        juce::Random random (23);
        std::vector<float> signal (static_cast<size_t> (signalFrames));

        for (size_t i = 0; i < signal.size(); ++i)
        {
            const auto note = i % 30000;
            const auto t = static_cast<double> (note) / JackTestServer::sampleRate;
            const auto pluck = note < 18000 ? 0.4 * std::exp (-5.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 196.0 * t) : 0.0;
            signal[i] = static_cast<float> (pluck) + 0.003f * (random.nextFloat() - 0.5f);
        }

        return signal;
    }

    /** The renderer run as a player runs it, on a mono file of the lead-in and the signal, with
        the server's period as its block size. */
    std::vector<float> renderMono (const std::vector<float>& signal, int blockSize, const juce::File& folder)
    {
        const auto input = folder.getChildFile ("guitar.wav");
        const auto output = folder.getChildFile ("guitar-rendered.wav");
        {
            juce::AudioBuffer<float> buffer (1, leadFrames + static_cast<int> (signal.size()));
            buffer.clear();
            buffer.copyFrom (0, leadFrames, signal.data(), static_cast<int> (signal.size()));

            auto stream = std::make_unique<juce::FileOutputStream> (input);
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), JackTestServer::sampleRate, 1, 32, {}, 0));

            if (writer == nullptr)
                return {};

            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        juce::ChildProcess renderer;
        const juce::StringArray command { STILLWAVE_RENDER_PATH, input.getFullPathName(), output.getFullPathName(),
                                          "--block", juce::String (blockSize) };

        if (! renderer.start (command) || ! renderer.waitForProcessToFinish (60000) || renderer.getExitCode() != 0)
            return {};

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> rendered (1, static_cast<int> (reader->lengthInSamples));
        reader->read (&rendered, 0, rendered.getNumSamples(), 0, true, false);
        return { rendered.getReadPointer (0), rendered.getReadPointer (0) + rendered.getNumSamples() };
    }

    /** Where two runs of samples first differ, and how many differ, for a failure's message. */
    std::string describeDifference (const float* live, const float* expected, size_t count)
    {
        size_t first = count, differing = 0;

        for (size_t i = 0; i < count; ++i)
        {
            if (std::memcmp (live + i, expected + i, sizeof (float)) != 0)
            {
                first = std::min (first, i);
                ++differing;
            }
        }

        if (differing == 0)
            return "the same";

        return std::to_string (differing) + " of " + std::to_string (count) + " samples differ, the first at " + std::to_string (first)
            + " (" + std::to_string (live[first]) + " live, " + std::to_string (expected[first]) + " rendered)";
    }

    int firstSound (const std::vector<float>& samples, int from)
    {
        for (int i = from; i < static_cast<int> (samples.size()); ++i)
            if (samples[static_cast<size_t> (i)] != 0.0f)
                return i;

        return -1;
    }

    /** The settings file as the application keeps it. */
    juce::PropertiesFile openSettings (const juce::File& home)
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return juce::PropertiesFile (home.getChildFile (".config/Stillwave.settings"), options);
    }

    void writeSettings (const juce::File& home, const std::map<juce::String, juce::String>& values)
    {
        home.getChildFile (".config").createDirectory();
        auto settings = openSettings (home);

        for (const auto& [key, value] : values)
            settings.setValue (key, value);

        settings.save();
    }

    /** The effect's on/off switch in the processor state the application stored at its quit. */
    std::optional<bool> storedSwitch (const juce::File& home)
    {
        auto settings = openSettings (home);
        juce::MemoryBlock state;

        if (! state.fromBase64Encoding (settings.getValue ("filterState")) || state.getSize() == 0)
            return std::nullopt;

        HushlineAudioProcessor processor;
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        return isSwitchedOn (processor.getParameters().getRawParameterValue (ParameterIds::isOn)->load());
    }

    /** A player's hand on the virtual display's mouse and keyboard, through its test extension. */
    class Hand
    {
    public:
        Hand() : display (XOpenDisplay (nullptr)) {}
        ~Hand()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Hand (const Hand&) = delete;
        Hand& operator= (const Hand&) = delete;

        void click (juce::Point<int> at) const
        {
            XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (150));
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (80));
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
        }

        void press (const char* keyName) const
        {
            const auto code = XKeysymToKeycode (display, XStringToKeysym (keyName));
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }

        /** The top-level window of that title, if one is showing. */
        std::optional<::Window> findWindowTitled (const juce::String& title, const Desktop& desktop) const
        {
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            std::optional<::Window> found;

            if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
                return found;

            for (unsigned int i = 0; i < count && ! found.has_value(); ++i)
            {
                XWindowAttributes attributes {};

                if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                    && desktop.titleOf (children[i]) == title)
                    found = children[i];
            }

            if (children != nullptr)
                XFree (children);

            return found;
        }

    private:
        Display* display;
    };

    juce::File pictureFolder()
    {
        return juce::File (STILLWAVE_SCREENSHOT_DIR).getChildFile ("screenshots/standalone");
    }

    class JackSession : public ::testing::Test
    {
    protected:
        explicit JackSession (int period = 256) : server ("session", period) {}

        void SetUp() override
        {
            ASSERT_TRUE (desktop.isOpen()) << "no display: run under xvfb-run";
            ASSERT_TRUE (juce::File ("/usr/bin/jackd").existsAsFile()) << "jackd is missing: scripts/install-deps.sh installs jackd2";

            // Heard at once: the input is not muted against feedback in these sessions.
            writeSettings (home.folder, { { "shouldMuteInput", "0" } });
        }

        void TearDown() override
        {
            client.reset();
            quitApplication();
        }

        void startApplication()
        {
            app = std::make_unique<StandaloneProcess> (home.folder, server.getName());
            ASSERT_GT (app->getPid(), 0);
            ASSERT_TRUE (waitFor ([this] { return app->hasEnded() || window().has_value(); }, std::chrono::seconds (60)))
                << "the window did not show";
            ASSERT_FALSE (app->hasEnded()) << app->stderrFile().loadFileAsString();
            desktop.moveClearOfOthers (*window());
        }

        void quitApplication()
        {
            if (app == nullptr || app->hasEnded())
                return;

            if (const auto shown = window())
                desktop.askToClose (*shown);

            EXPECT_TRUE (waitFor ([this] { return app->hasEnded(); }, std::chrono::seconds (30))) << "the application did not quit";
            const auto status = app->getExitStatus().value_or (-1);
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "ended with status " << status;

            // Started quietly, whatever the server did: nothing on standard error.
            EXPECT_EQ (app->stderrFile().loadFileAsString(), "");
            app.reset();
        }

        std::optional<Window> window() const { return app != nullptr ? desktop.findWindowOf (app->getPid()) : std::nullopt; }

        /** Pixels of the window's lamp colour: the status line shows it. */
        bool lampShows (juce::uint32 colour) const
        {
            const auto shown = window();

            if (! shown.has_value())
                return false;

            const auto pixels = desktop.pixelsOf (*shown);
            return std::count (pixels.begin(), pixels.end(), colour) >= 12;
        }

        bool savePicture (const juce::String& name) const
        {
            return savePicture (name, window());
        }

        bool savePicture (const juce::String& name, std::optional<Window> shown) const
        {
            if (! shown.has_value())
                return false;

            const auto bounds = desktop.boundsOf (*shown);
            const auto pixels = desktop.pixelsOf (*shown);
            juce::Image picture (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);

            for (int y = 0; y < bounds.getHeight(); ++y)
                for (int x = 0; x < bounds.getWidth(); ++x)
                    picture.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[static_cast<size_t> (y * bounds.getWidth() + x)]));

            const auto file = pictureFolder().getChildFile (name + ".png");
            file.getParentDirectory().createDirectory();
            file.deleteFile();
            juce::FileOutputStream out (file);
            return out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out);
        }

        bool openClient()
        {
            client = std::make_unique<JackTestClient> (server.getName(), leadFrames + signalFrames);
            return client->isOpen();
        }

        /** The application's four ports, each connected to the system port of its number. */
        bool portsConnectedToSystem() const
        {
            return client != nullptr && client->areConnected ("system:capture_1", "Stillwave:in_1")
                && client->areConnected ("system:capture_2", "Stillwave:in_2")
                && client->areConnected ("Stillwave:out_1", "system:playback_1")
                && client->areConnected ("Stillwave:out_2", "system:playback_2");
        }

        /** Plays the guitar into input 1 and compares both outputs with the renderer's mono
            render, aligned by the first sound; the delay must be whole periods of the server.
            False, with nothing asserted, when the sound differs and the server came late in a
            cycle meanwhile (the machine was too busy for its period): such a sound has a gap, and
            the caller tries again with the application started anew. */
        bool playAndCompareWithRender()
        {
            EXPECT_TRUE (client->connect (JackTestClient::ownPort ("play"), appIn1));
            EXPECT_TRUE (client->connect ("Stillwave:out_1", JackTestClient::ownPort ("rec_1")));
            EXPECT_TRUE (client->connect ("Stillwave:out_2", JackTestClient::ownPort ("rec_2")));

            // The application prepares its units anew when its ports' connections change; the
            // renderer's lead-in of silence stands for what the units hear from then until the
            // guitar starts.
            std::this_thread::sleep_for (std::chrono::milliseconds (2500));

            const auto xrunsBefore = client->getXruns();
            const auto guitar = makeGuitar();
            client->play (guitar);
            EXPECT_TRUE (waitFor ([this] { return client->getRecordedFrames() >= leadFrames + signalFrames; }, std::chrono::seconds (30)));

            const auto rendered = renderMono (guitar, server.getPeriod(), home.folder);
            EXPECT_EQ (rendered.size(), static_cast<size_t> (leadFrames + signalFrames));

            if (rendered.size() != static_cast<size_t> (leadFrames + signalFrames))
                return true;

            const auto& out1 = client->getRecording (0);
            const auto& out2 = client->getRecording (1);
            const auto renderedStart = firstSound (rendered, leadFrames);
            const auto liveStart = firstSound (out1, 0);
            EXPECT_EQ (renderedStart, leadFrames);
            EXPECT_GE (liveStart, 0) << "no sound came out";

            if (renderedStart != leadFrames || liveStart < 0)
                return true;

            EXPECT_EQ (liveStart % server.getPeriod(), 0) << "the delay is not a whole number of periods: " << liveStart;
            EXPECT_LE (liveStart, 2 * server.getPeriod()) << "more delay than the server's own";

            const auto compared = static_cast<size_t> (signalFrames - liveStart);
            const auto* expected = rendered.data() + renderedStart;
            const auto out1Difference = describeDifference (out1.data() + liveStart, expected, compared);
            const auto out2Difference = describeDifference (out2.data() + liveStart, expected, compared);

            if ((out1Difference != "the same" || out2Difference != "the same") && client->getXruns() != xrunsBefore)
                return false;

            EXPECT_EQ (out1Difference, "the same") << "out_1, from " << liveStart;
            EXPECT_EQ (out2Difference, "the same") << "out_2, from " << liveStart;
            return true;
        }

        /** The comparison above, on a fresh application each time the server came late. */
        void expectLiveSoundAsRendered (int attempts = 3)
        {
            for (int attempt = 1; attempt <= attempts; ++attempt)
            {
                if (playAndCompareWithRender())
                    return;

                std::printf ("the server came late during attempt %d; the application starts anew\n", attempt);
                client.reset();
                quitApplication();
                startApplication();
                ASSERT_TRUE (openClient());
                ASSERT_TRUE (waitFor ([this] { return portsConnectedToSystem(); }, std::chrono::seconds (20)));
            }

            FAIL() << "the server came late in every attempt: the machine is too busy for a period of " << server.getPeriod();
        }

        JackTestServer server;
        TemporaryHome home;
        Desktop desktop;
        std::unique_ptr<StandaloneProcess> app;
        std::unique_ptr<JackTestClient> client;
    };

    class JackSessionAtPeriod : public JackSession,
                                public ::testing::WithParamInterface<int>
    {
    protected:
        JackSessionAtPeriod() : JackSession (GetParam()) {}
    };
}

TEST_F (JackSession, FirstStartTakesJackWithItsPortsConnectedToTheSystemsFirstPorts)
{
    ASSERT_TRUE (server.start()) << server.getLog();
    startApplication();
    ASSERT_TRUE (openClient());

    EXPECT_TRUE (waitFor ([this] { return portsConnectedToSystem(); }, std::chrono::seconds (20)));
    EXPECT_TRUE (waitFor ([this] { return lampShows (runningLamp); }, std::chrono::seconds (10))) << "the status line does not show audio running";
    EXPECT_TRUE (savePicture ("jack-running"));

    client.reset();
    quitApplication();

    // The choice is kept: JACK, with the system's ports.
    const auto setup = openSettings (home.folder).getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setup->getStringAttribute ("audioInputDeviceName"), "system");
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "system");
    EXPECT_EQ (openSettings (home.folder).getValue ("inputChoice"), "input1");
}

TEST_F (JackSession, SavedChoiceOfAnotherAudioSystemWinsOverARunningServer)
{
    writeSettings (home.folder, { { "audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\"/>" } });
    ASSERT_TRUE (server.start()) << server.getLog();
    startApplication();
    ASSERT_TRUE (openClient());

    // Given the time a first start takes to join the server, and a probe's more.
    EXPECT_FALSE (waitFor ([this] { return client->portExists (appIn1); }, std::chrono::seconds (4)));
    client.reset();
    quitApplication();

    const auto setup = openSettings (home.folder).getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "ALSA");
}

TEST_P (JackSessionAtPeriod, MonoGuitarOnInputOneComesOutOfBothOutputsAsTheRendererRendersIt)
{
    ASSERT_TRUE (server.start()) << server.getLog();
    startApplication();
    ASSERT_TRUE (openClient());
    ASSERT_TRUE (waitFor ([this] { return portsConnectedToSystem(); }, std::chrono::seconds (20)));

    expectLiveSoundAsRendered();
}

INSTANTIATE_TEST_SUITE_P (Periods, JackSessionAtPeriod, ::testing::Values (128, 256, 1024));

TEST_F (JackSession, ServerThatStopsIsShownAndItsReturnBringsTheSoundBackBySelf)
{
    ASSERT_TRUE (server.start()) << server.getLog();
    startApplication();
    ASSERT_TRUE (openClient());
    ASSERT_TRUE (waitFor ([this] { return portsConnectedToSystem(); }, std::chrono::seconds (20)));
    ASSERT_TRUE (waitFor ([this] { return lampShows (runningLamp); }, std::chrono::seconds (10)));

    client.reset();
    server.stop();

    EXPECT_TRUE (waitFor ([this] { return lampShows (stoppedLamp) && ! lampShows (runningLamp); }, std::chrono::seconds (3)))
        << "the window does not say that the server stopped";
    EXPECT_TRUE (savePicture ("jack-server-stopped"));

    ASSERT_TRUE (server.start()) << server.getLog();
    const auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE (openClient());
    ASSERT_TRUE (waitFor ([this] { return portsConnectedToSystem(); }, reconnectLimit)) << "no reconnection";

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - restarted).count();
    RecordProperty ("reconnect_seconds", juce::String (seconds, 2).toStdString());
    std::printf ("reconnected %.2f s after the server's return\n", seconds);

    EXPECT_TRUE (waitFor ([this] { return lampShows (runningLamp); }, std::chrono::seconds (5)));
    expectLiveSoundAsRendered();
}

TEST_F (JackSession, ApplicationStartedBeforeTheServerWaitsQuietlyAndConnectsWhenItAppears)
{
    // A player who plays through JACK, with the application started first.
    writeSettings (home.folder, { { "audioSetup", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\"/>" } });

    startApplication();
    EXPECT_TRUE (waitFor ([this] { return lampShows (waitingLamp); }, std::chrono::seconds (10))) << "the window does not say that no device runs";
    EXPECT_TRUE (savePicture ("jack-awaited"));

    ASSERT_TRUE (server.start()) << server.getLog();
    ASSERT_TRUE (openClient());
    EXPECT_TRUE (waitFor ([this] { return portsConnectedToSystem(); }, reconnectLimit));
    EXPECT_TRUE (waitFor ([this] { return lampShows (runningLamp); }, std::chrono::seconds (5)));
}

TEST_F (JackSession, MidiControlChangeSwitchesTheEffectAndItsAssignmentSurvivesARestart)
{
    writeSettings (home.folder, { { "midiOnOff", "cc 1 64" } });
    ASSERT_TRUE (server.start()) << server.getLog();

    const auto stomp = [this] {
        ASSERT_TRUE (openClient());
        ASSERT_TRUE (waitFor ([this] { return client->portExists ("Stillwave MIDI:in"); }, std::chrono::seconds (20)));
        ASSERT_TRUE (client->connect (JackTestClient::ownPort ("midi_out"), "Stillwave MIDI:in"));

        // The server takes a new connection into its cycles a cycle or so later; a player's foot
        // comes later still.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        // A momentary footswitch: press, then release, which switches nothing.
        client->sendControlChange (1, 64, 127);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        client->sendControlChange (1, 64, 0);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        client.reset();
    };

    startApplication();
    stomp();
    quitApplication();
    EXPECT_EQ (storedSwitch (home.folder), std::optional<bool> (false));

    startApplication();
    stomp();
    quitApplication();
    EXPECT_EQ (storedSwitch (home.folder), std::optional<bool> (true));
    EXPECT_EQ (openSettings (home.folder).getValue ("midiOnOff"), "cc 1 64");
}

TEST_F (JackSession, FootswitchIsLearntFromTheOptionsMenuAndAControlChange)
{
    ASSERT_TRUE (server.start()) << server.getLog();
    startApplication();
    ASSERT_TRUE (openClient());
    ASSERT_TRUE (waitFor ([this] { return client->portExists ("Stillwave MIDI:in"); }, std::chrono::seconds (20)));
    ASSERT_TRUE (client->connect (JackTestClient::ownPort ("midi_out"), "Stillwave MIDI:in"));
    ASSERT_TRUE (waitFor ([this] { return lampShows (runningLamp); }, std::chrono::seconds (10)));

    // Options, then the menu's second entry: "Learn MIDI for on/off...".
    const auto bounds = desktop.boundsOf (*window());
    const Hand hand;
    hand.click ({ bounds.getX() + 30, bounds.getY() + 13 });
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    hand.press ("Down");
    hand.press ("Down");
    hand.press ("Return");

    ASSERT_TRUE (waitFor ([this] { return lampShows (learningLamp); }, std::chrono::seconds (5))) << "the status line does not ask for the pedal";
    EXPECT_TRUE (savePicture ("midi-learning"));

    client->sendControlChange (5, 20, 127);
    EXPECT_TRUE (waitFor ([this] { return lampShows (runningLamp) && ! lampShows (learningLamp); }, std::chrono::seconds (5)));

    // Learnt, not switched; the next press switches.
    client->sendControlChange (5, 20, 0);
    client->sendControlChange (5, 20, 127);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    client.reset();
    quitApplication();

    EXPECT_EQ (openSettings (home.folder).getValue ("midiOnOff"), "cc 5 20");
    EXPECT_EQ (storedSwitch (home.folder), std::optional<bool> (false));
}

TEST_F (JackSession, AudioSettingsOfferTheInstrumentsInputBesideTheDevices)
{
    ASSERT_TRUE (server.start()) << server.getLog();
    startApplication();
    ASSERT_TRUE (waitFor ([this] { return lampShows (runningLamp); }, std::chrono::seconds (20)));

    // Options, then the menu's first entry.
    const auto bounds = desktop.boundsOf (*window());
    const Hand hand;
    hand.click ({ bounds.getX() + 30, bounds.getY() + 13 });
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    hand.press ("Down");
    hand.press ("Return");

    std::optional<Window> settings;
    ASSERT_TRUE (waitFor ([&] { return (settings = hand.findWindowTitled ("Audio/MIDI Settings", desktop)).has_value(); }, std::chrono::seconds (10)));

    // The dialog as a player sees it, its device lists filled in.
    std::this_thread::sleep_for (std::chrono::milliseconds (1000));
    EXPECT_TRUE (savePicture ("audio-settings", settings));
    hand.press ("Escape");
    EXPECT_TRUE (waitFor ([&] { return ! hand.findWindowTitled ("Audio/MIDI Settings", desktop).has_value(); }, std::chrono::seconds (10)));
}

TEST_F (JackSession, TheGateLampLightsOnTheServersSilenceAndIsDarkWhileTheFootswitchHasTheEffectOff)
{
    ASSERT_TRUE (server.start()) << server.getLog();
    startApplication();
    ASSERT_TRUE (waitFor ([this] { return lampShows (runningLamp); }, std::chrono::seconds (10)));

    // In the window: the title bar, the tool bar, then the pedal with the gate lamp's lens low on
    // its left and the treadle below the dial.
    constexpr int pedalTop = 28 + 44;
    const juce::Point<int> lens { 1 + 86, pedalTop + 141 };
    const juce::Point<int> treadle { 1 + 201, pedalTop + 297 };

    const auto lensColour = [this, lens] {
        const auto shown = window();
        if (! shown.has_value())
            return juce::Colour();
        const auto width = desktop.boundsOf (*shown).getWidth();
        const auto pixels = desktop.pixelsOf (*shown);
        return juce::Colour (0xff000000 | pixels[static_cast<size_t> (lens.y * width + lens.x)]);
    };
    const auto lit = [&] { const auto c = lensColour(); return c.getRed() > 200 && c.getGreen() > 100 && c.getBlue() < 160; };
    const auto dark = [&] { return lensColour().getBrightness() < 0.4f; };

    // Nothing plays into the system's capture ports: the gate closes on the silence.
    EXPECT_TRUE (waitFor (lit, std::chrono::seconds (10))) << "the lens shows " << lensColour().toDisplayString (false);
    EXPECT_TRUE (savePicture ("gate-closed"));

    const auto bounds = desktop.boundsOf (*window());
    const Hand hand;
    hand.click (bounds.getPosition() + treadle);
    EXPECT_TRUE (waitFor (dark, std::chrono::seconds (10))) << "switched off, the lens shows " << lensColour().toDisplayString (false);
    EXPECT_TRUE (savePicture ("gate-effect-off"));

    hand.click (bounds.getPosition() + treadle);
    EXPECT_TRUE (waitFor (lit, std::chrono::seconds (10))) << "switched on again, the lens shows " << lensColour().toDisplayString (false);

    quitApplication();
    EXPECT_EQ (storedSwitch (home.folder), std::optional<bool> (true));
}
