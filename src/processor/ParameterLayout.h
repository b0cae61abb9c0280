#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's two automatable parameters, declared in one place.

    The order of creation is the host's parameter index: "threshold" is 0, "is_on" is 1.
*/
namespace ParameterIds
{
    inline constexpr const char* threshold = "threshold";
    inline constexpr const char* isOn = "is_on";
}

namespace ParameterDefaults
{
    inline constexpr float threshold = 0.5f;
    inline constexpr float isOn = 1.0f;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** "is_on" is a plain 0/1 float; anything above one half counts as on. */
inline bool isSwitchedOn (float isOnValue) noexcept { return isOnValue > 0.5f; }
