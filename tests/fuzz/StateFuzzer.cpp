// Arbitrary bytes handed to setStateInformation, as a host or a damaged project might: the
// processor must survive, keep its parameters in range, and write a state it can read back.

#include "FuzzSupport.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFrameworkOnce();
    // A fresh instance for every input, so that a saved crash input reproduces on its own.
    HushlineAudioProcessor processor;

    processor.setStateInformation (data, static_cast<int> (std::min<size_t> (size, 1 << 24)));

    const float threshold = processor.getParameters().getRawParameterValue (ParameterIds::threshold)->load();
    const float isOn = processor.getParameters().getRawParameterValue (ParameterIds::isOn)->load();
    fuzzCheck (threshold >= 0.0f && threshold <= 1.0f);
    fuzzCheck (isOn == 0.0f || isOn == 1.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    juce::MemoryBlock again;
    processor.getStateInformation (again);
    fuzzCheck (again == saved);
    return 0;
}
