#pragma once

#include <juce_graphics/juce_graphics.h>

/** The plug-in's pictures, each drawn at twice its on-screen size.

    The geometry here is what the editor's fixed layout expects: the pedal's knob centre at
    (395, 191), the on/off lamp's centre at (397, 57) and the gate lamp's at (173, 283), the treadle recess from row 330 down, the knob
    pointer sweeping 300 degrees clockwise over 101 frames.
*/
namespace artwork
{
    namespace geometry
    {
        inline constexpr int pedalWidth = 800, pedalHeight = 860;
        inline constexpr float knobCentreX = 395.0f, knobCentreY = 191.0f;
        inline constexpr float lampCentreX = 397.0f, lampCentreY = 57.0f;
        // Low on the left, beside the output's legend: the lamp that shows the gate holding the
        // signal down.
        inline constexpr float gateLampCentreX = 173.0f, gateLampCentreY = 283.0f;
        inline constexpr float recessTop = 330.0f;

        inline constexpr int knobFrameSize = 198, knobFrames = 101;
        inline constexpr float knobSweepDegrees = 150.0f; // either side of straight up
        inline constexpr float knobRadius = 74.0f;

        inline constexpr int lampSize = 78;
        inline constexpr float litLensRadius = 19.0f, darkLensRadius = 13.5f;

        inline constexpr int treadleWidth = 540, treadleHeight = 530;
        inline const juce::Rectangle<float> treadleAtRest { 36.0f, 27.0f, 468.0f, 490.0f };
        inline const juce::Rectangle<float> treadlePressed { 36.0f, 25.0f, 468.0f, 479.0f };

        // Where the treadle picture lands in the pedal picture (its button is centred there).
        inline constexpr float treadleOriginX = 132.0f, treadleOriginY = 330.0f;
    }

    /** The knob's angle for a frame, in radians clockwise from straight up. */
    float knobAngleForFrame (int frame) noexcept;

    juce::Image drawKnobStrip();
    juce::Image drawLamp (bool lit);
    /** The same lens in amber glass, for the lamp that lights as the gate closes. */
    juce::Image drawGateLamp (bool lit);
    juce::Image drawPedal();
    juce::Image drawTreadle (bool pressed);

    /** The application's icon for desktop menus, drawn for one size (square). */
    juce::Image drawIcon (int size);

    /** The icon sizes shipped, in pixels: the ones desktop menus, docks and window lists use. */
    inline constexpr int iconSizes[] = { 48, 64, 128, 256 };
}
