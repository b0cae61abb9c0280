#include "processor/ParameterLayout.h"

namespace
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    // Hosts keep parameter identities across versions; bump only for a new parameter set.
    constexpr int parameterVersion = 1;

    std::unique_ptr<Parameter> createThreshold()
    {
        return std::make_unique<Parameter> (juce::ParameterID { ParameterIds::threshold, parameterVersion },
                                            "Threshold",
                                            juce::NormalisableRange<float> (0.0f, 1.0f),
                                            ParameterDefaults::threshold,
                                            Attributes().withAutomatable (true));
    }

    std::unique_ptr<Parameter> createOnOff()
    {
        // A discrete float rather than the framework's boolean kind: hosts see a 0/1 value with
        // the texts "On" and "Off", and only the exact text "On" switches it on.
        const auto textOf = [] (float value, int) -> juce::String { return isSwitchedOn (value) ? "On" : "Off"; };
        const auto valueOf = [] (const juce::String& text) { return text == "On" ? 1.0f : 0.0f; };
        const auto attributes = Attributes()
                                    .withStringFromValueFunction (textOf)
                                    .withValueFromStringFunction (valueOf)
                                    .withAutomatable (true)
                                    .withDiscrete (true);

        return std::make_unique<Parameter> (juce::ParameterID { ParameterIds::isOn, parameterVersion },
                                            "ON/OFF",
                                            juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f),
                                            ParameterDefaults::isOn,
                                            attributes);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (createThreshold());
    layout.add (createOnOff());
    return layout;
}
