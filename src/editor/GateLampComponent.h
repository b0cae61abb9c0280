#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The amber lamp that shows how far the gate holds the signal down: dark while the gain stays
    above the open mark, fully lit below the closed mark, and in a few even steps between.

    It draws its lit picture over the dark one at the step's opacity, so it has only a handful
    of looks and repaints only when it changes to another. Takes no clicks. Message thread only.
*/
class GateLampComponent : public juce::Component
{
public:
    /** The fully lit step; step 0 is dark. */
    static constexpr int brightestStep = 8;

    GateLampComponent (juce::Image darkPicture, juce::Image litPicture);

    /** Shows a gain (linear, at most 1), repainting only if its step differs from the one shown. */
    void showGain (float gain);
    int getStep() const noexcept { return step; }

    /** The step a gain is shown at: 0 at or above the open mark (NaN included), brightestStep
        at or below the closed mark, and evenly by decibels between. */
    static int stepForGain (float gain) noexcept;

    void paint (juce::Graphics& g) override;

private:
    juce::Image dark;
    juce::Image lit;
    int step = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateLampComponent)
};
