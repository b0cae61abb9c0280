// Draws every picture the editor shows and writes them as PNG files into the given folder
// (src/resources in the source tree), then checks each against the layout the editor expects.

#include "Artwork.h"
#include "Materials.h"

#include <iostream>

namespace
{
    // A drawn image with the size and alpha it must have; write refuses it on any mismatch.
    struct Picture
    {
        const char* fileName;
        juce::Image image;
        int expectedWidth, expectedHeight;
        bool expectsAlpha;
    };

    // Checks before writing, so an image of the wrong layout never replaces a file. Every failure
    // prints to stderr and returns false.
    bool write (const Picture& picture, const juce::File& folder)
    {
        const auto& image = picture.image;

        if (image.getWidth() != picture.expectedWidth || image.getHeight() != picture.expectedHeight
            || image.hasAlphaChannel() != picture.expectsAlpha)
        {
            std::cerr << picture.fileName << ": drawn at the wrong size or format\n";
            return false;
        }

        const auto file = folder.getChildFile (picture.fileName);

        if (! artwork::writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }

        std::cout << file.getFullPathName() << ": " << file.getSize() << " bytes\n";
        return true;
    }

    /** The pictures stacked as the editor stacks them, at the artwork's own (2x) scale, with the
        knob at a given frame and the lamp and treadle in a given state. */
    juce::Image composeScene (const juce::Image& pedal, const juce::Image& knobStrip, int knobFrame,
                              const juce::Image& lamp, const juce::Image& gateLamp, const juce::Image& treadle)
    {
        using namespace artwork::geometry;
        // Opaque RGB at the pedal's size. Drawing order sets the stacking: pedal, treadle, knob,
        // then the two lamps on top.
        juce::Image scene (juce::Image::RGB, pedalWidth, pedalHeight, true);
        juce::Graphics g (scene);
        g.drawImageAt (pedal, 0, 0);
        g.drawImageAt (treadle, static_cast<int> (treadleOriginX), static_cast<int> (treadleOriginY));
        // Frame knobFrame is cut from the vertical strip at y = knobFrame × knobFrameSize, so
        // frame 50 starts 50 frames down.
        g.drawImage (knobStrip, 296, 92, knobFrameSize, knobFrameSize, 0, knobFrame * knobFrameSize, knobFrameSize, knobFrameSize);
        g.drawImageAt (lamp, 358, 18);
        // Subtracts half the lamp size so the image is centred on the gate lamp's centre point.
        g.drawImageAt (gateLamp, static_cast<int> (gateLampCentreX) - lampSize / 2, static_cast<int> (gateLampCentreY) - lampSize / 2);
        return scene;
    }

    /** The application's icon at every shipped size, as stillwave-<size>.png. */
    int writeIcons (const juce::File& folder)
    {
        if (! folder.createDirectory())
        {
            std::cerr << "cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        auto ok = true;

        for (const auto size : artwork::iconSizes)
        {
            const auto name = "stillwave-" + std::to_string (size) + ".png";
            // name outlives icon, which is used only within this iteration, so the c_str pointer
            // stays valid.
            const Picture icon { name.c_str(), artwork::drawIcon (size), size, size, true };
            // write comes before ok, so every icon is attempted even after an earlier failure.
            ok = write (icon, folder) && ok;
        }

        // Frees JUCE's shutdown-deleted objects before returning.
        juce::DeletedAtShutdown::deleteAll();
        return ok ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    // Tested before the general usage check, since --icons with a folder is also three arguments.
    if (argc == 3 && std::string (argv[1]) == "--icons")
        return writeIcons (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: stillwave-artwork <output folder> [<preview folder>]\n"
                     "       stillwave-artwork --icons <icon folder>\n";
        // Exit code 2 means bad usage; 1 means a failure.
        return 2;
    }

    // Relative paths resolve against the working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    using namespace artwork::geometry;
    // composeScene below picks images by position: 0 pedal, 1 knob, 2 and 3 lamp on/off, 4 and 5
    // treadle up/down, 6 and 7 gate lit/dark. Reordering this table changes the previews.
    const Picture pictures[] = {
        { "pedal.png", artwork::drawPedal(), pedalWidth, pedalHeight, false },
        { "knob.png", artwork::drawKnobStrip(), knobFrameSize, knobFrameSize * knobFrames, true },
        { "light-on.png", artwork::drawLamp (true), lampSize, lampSize, true },
        { "light-off.png", artwork::drawLamp (false), lampSize, lampSize, true },
        { "switch-up.png", artwork::drawTreadle (false), treadleWidth, treadleHeight, true },
        { "switch-down.png", artwork::drawTreadle (true), treadleWidth, treadleHeight, true },
        { "gate-lit.png", artwork::drawGateLamp (true), lampSize, lampSize, true },
        { "gate-dark.png", artwork::drawGateLamp (false), lampSize, lampSize, true },
    };

    auto ok = true;

    for (const auto& picture : pictures)
        ok = write (picture, folder) && ok;

    if (argc == 3)
    {
        // Two states side by side, to judge the artwork as a whole before building the plug-in.
        const juce::File previews (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        previews.createDirectory();
        // The second preview is written only if the first succeeds, and either failure makes the
        // run fail.
        const auto& p = pictures;
        // clang-format off
        ok = artwork::writePng (composeScene (p[0].image, p[1].image, 50, p[2].image, p[6].image, p[4].image), previews.getChildFile ("scene-on.png"))
          && artwork::writePng (composeScene (p[0].image, p[1].image, 0, p[3].image, p[7].image, p[5].image), previews.getChildFile ("scene-off-pressed.png"))
          && ok;
        // clang-format on
    }

    juce::DeletedAtShutdown::deleteAll();
    return ok ? 0 : 1;
}
