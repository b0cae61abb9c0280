// A second program that saves presets into a folder as fast as it can, until it is killed:
//   preset-writer FOLDER
// It prints one line per stored preset, so the test knows what was acknowledged as written.

#include "presets/PresetsManager.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 2)
        return 2;

    juce::ScopedJuceInitialiser_GUI framework;
    PresetsManager store (juce::File (juce::String::fromUTF8 (argv[1])));
    const juce::String content (R"(<Hushline><PARAM id="threshold" value="0.30000001192092895508"/>)"
                                R"(<PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)");

    for (int i = 0;; ++i)
    {
        if (store.insertPreset ("Take " + juce::String (i), "Session", content))
        {
            std::printf ("stored %d\n", i);
            std::fflush (stdout);
        }
    }
}
