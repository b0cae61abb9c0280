// A program that opens the preset store on a folder, as every instance of the plug-in does, and
// saves one preset into it:
//   preset-seeder FOLDER first|second SIGNAL_FOLDER
// The test starts two on an empty folder, so that both seed it at once. Each seeds the file and
// then gives it its name (a link, or a rename); this program holds that last step back so that
// the two meet in the worst order the system's scheduler could give them: the first names its
// file only once the second has looked and is about to name its own, and the second only once
// the first has stored its preset. A seeding that looks for the file and then renames over it
// replaces the first one's file, preset and all; one that cannot replace leaves it.

#include "presets/PresetsManager.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
    constexpr const char* secondIsNaming = "second-is-naming";
    constexpr const char* firstHasStored = "first-has-stored";

    std::string role;
    std::string signalFolder;
    bool waitedInVain = false;

    void raise (const char* signal)
    {
        if (std::FILE* file = std::fopen ((signalFolder + "/" + signal).c_str(), "w"))
            std::fclose (file);
    }

    void waitFor (const char* signal)
    {
        const auto path = signalFolder + "/" + signal;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (::access (path.c_str(), F_OK) != 0)
        {
            if (std::chrono::steady_clock::now() > giveUp)
            {
                waitedInVain = true;
                return;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    void holdBackNaming (const char* target)
    {
        const auto length = std::strlen (target);
        constexpr const char suffix[] = "/Presets.db";

        if (length < sizeof (suffix) - 1 || std::strcmp (target + length - (sizeof (suffix) - 1), suffix) != 0)
            return;

        if (role == "second")
        {
            raise (secondIsNaming);
            waitFor (firstHasStored);
        }
        else
        {
            waitFor (secondIsNaming);
        }
    }
}

// The linker sends the store's calls of these here (--wrap); the real ones follow the hold.
extern "C"
{
    int __real_link (const char* from, const char* to);
    int __real_rename (const char* from, const char* to);

    int __wrap_link (const char* from, const char* to)
    {
        holdBackNaming (to);
        return __real_link (from, to);
    }

    int __wrap_rename (const char* from, const char* to)
    {
        holdBackNaming (to);
        return __real_rename (from, to);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 4 || (std::strcmp (argv[2], "first") != 0 && std::strcmp (argv[2], "second") != 0))
        return 2;

    role = argv[2];
    signalFolder = argv[3];
    bool stored = false;

    {
        juce::ScopedJuceInitialiser_GUI framework;
        PresetsManager store (juce::File (juce::String::fromUTF8 (argv[1])));
        stored = store.insertPreset ("From the " + juce::String (role), "Seeded", "<Hushline/>");
    }

    // Raised once the store has closed the file, so that the other never waits on its lock.
    if (role == "first")
        raise (firstHasStored);

    std::printf ("%s\n", stored ? "stored" : "not stored");
    return stored && ! waitedInVain ? 0 : 1;
}
