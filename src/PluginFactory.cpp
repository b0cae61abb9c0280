// Where the processor and its window meet: the processor itself knows no editor type, so the
// framework's two factories live here.
#include "editor/HushlineAudioProcessorEditor.h"
#include "processor/HushlineAudioProcessor.h"

juce::AudioProcessorEditor* HushlineAudioProcessor::createEditor()
{
    return new HushlineAudioProcessorEditor (*this, parameters);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HushlineAudioProcessor();
}
