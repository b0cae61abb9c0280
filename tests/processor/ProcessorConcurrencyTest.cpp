// A host's threads all at once: the audio thread processes without pause while host threads
// automate both parameters and save and restore the state, and the message thread opens and
// closes the editor. Run under the thread sanitizer this proves the absence of data races; in
// any build it proves that nothing crashes and the output stays finite and within the limiter.

#include "common/MessageLoop.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "common/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace ProcessorTestSupport;

namespace
{
    constexpr int blockSize = 256;
}

TEST (ProcessorConcurrency, AudioAutomationStateAndEditorAtOnce)
{
    HushlineAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.enableAllBuses();
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<int> badSamples { 0 };
    std::atomic<int> blocksProcessed { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.9f * (random.nextFloat() * 2.0f - 1.0f));

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float sample = buffer.getSample (channel, i);
                    if (! std::isfinite (sample) || std::abs (sample) > 0.95f)
                        ++badSamples;
                }

            ++blocksProcessed;
        }
    });

    std::thread automation ([&] {
        for (int i = 0; running; ++i)
        {
            setValue (processor, ParameterIds::threshold, static_cast<float> (i % 101) / 100.0f);
            if (i % 7 == 0)
                setValue (processor, ParameterIds::isOn, (i / 7) % 2 == 0 ? 0.0f : 1.0f);
        }
    });

    std::thread stateKeeper ([&] {
        juce::MemoryBlock state;

        while (running)
        {
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
    });

    for (int round = 0; round < 40 || blocksProcessed < 400; ++round)
    {
        ProcessorTestSupport::HostHeldEditor editor (processor.createEditorIfNeeded());
        pumpMessageLoopFor (5);
        editor.reset();
        pumpMessageLoopFor (5);
    }

    running = false;
    audio.join();
    automation.join();
    stateKeeper.join();
    drainMessageQueue();

    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GE (blocksProcessed.load(), 400);
}

TEST (ProcessorConcurrency, TwoThreadsRestoringWhileTheAudioThreadProcesses)
{
    // A host restoring on its own thread while the player loads presets on another: the
    // documents differ in the root tag's letter case, so each restore replaces the tree's type.
    HushlineAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.enableAllBuses();
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<int> restores { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (running)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });

    const auto restorer = [&] (const std::string& tag, const char* threshold) {
        return std::thread ([&, tag, threshold] {
            const auto block = envelope ("<" + tag + R"( currentPreset="1"><PARAM id="threshold" value=")" + threshold
                                         + R"("/><PARAM id="threshold" value="0.5"/></)" + tag + ">");

            for (int i = 0; i < 300; ++i)
            {
                processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
                ++restores;
            }
        });
    };

    auto host = restorer ("Hushline", "0.25");
    auto player = restorer ("hushline", "0.75");
    host.join();
    player.join();
    running = false;
    audio.join();

    EXPECT_EQ (restores.load(), 600);
    const float threshold = value (processor, ParameterIds::threshold);
    EXPECT_TRUE (threshold == 0.25f || threshold == 0.75f) << threshold;
}
