#pragma once

#include <juce_core/juce_core.h>

/** Which of the audio device's inputs the player's instrument comes in on. A guitar is one
    channel: the mono choices run one unit and send its output to both outputs. */
enum class InputChoice
{
    input1,
    input2,
    stereo
};

namespace InputChoices
{
    /** What a new installation plays: the instrument this pedal is for is mono. */
    inline constexpr InputChoice initial = InputChoice::input1;

    /** The stored names, and what a missing or unknown stored name becomes. */
    inline juce::String toText (InputChoice choice)
    {
        switch (choice)
        {
            case InputChoice::input2: return "input2";
            case InputChoice::stereo: return "stereo";
            case InputChoice::input1: break;
        }

        return "input1";
    }

    inline InputChoice fromText (const juce::String& text)
    {
        if (text == "input2")
            return InputChoice::input2;

        if (text == "stereo")
            return InputChoice::stereo;

        return text == "input1" ? InputChoice::input1 : initial;
    }

    /** What the settings show. */
    inline juce::String describe (InputChoice choice)
    {
        switch (choice)
        {
            case InputChoice::input2: return "Input 2 (mono, to both outputs)";
            case InputChoice::stereo: return "Inputs 1 and 2 (stereo)";
            case InputChoice::input1: break;
        }

        return "Input 1 (mono, to both outputs)";
    }
}
