#pragma once

// Sound files the render tests make and read back themselves, through libsndfile as the
// renderer does, and what a host would have made of the same samples.

#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <sndfile.h>

#include <cmath>

namespace testfiles
{
    /** Notes with pauses of low hiss between them, different on each channel. */
    inline juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        juce::Random random (42);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const bool playing = (i / 4000) % 2 == 1;
                const float tone = playing ? 0.3f * std::sin (static_cast<float> (i) * 0.05f * static_cast<float> (channel + 1)) : 0.0f;
                audio.setSample (channel, i, tone + 0.002f * (random.nextFloat() - 0.5f));
            }

        return audio;
    }

    /** Writes the audio in the given libsndfile format; answers whether it all went in. */
    inline bool write (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate, int format)
    {
        file.deleteFile();
        SF_INFO info {};
        info.samplerate = sampleRate;
        info.channels = audio.getNumChannels();
        info.format = format;
        auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

        if (handle == nullptr)
            return false;

        std::vector<float> interleaved (static_cast<size_t> (audio.getNumSamples() * audio.getNumChannels()));

        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                interleaved[static_cast<size_t> (i * audio.getNumChannels() + channel)] = audio.getSample (channel, i);

        const auto written = sf_writef_float (handle, interleaved.data(), audio.getNumSamples());
        return sf_close (handle) == 0 && written == audio.getNumSamples();
    }

    struct Contents
    {
        juce::AudioBuffer<float> audio;
        int sampleRate = 0;
        int format = 0;
    };

    /** Everything the file holds, as libsndfile decodes it; no channels when it cannot be read. */
    inline Contents read (const juce::File& file)
    {
        Contents contents;
        SF_INFO info {};
        auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

        if (handle == nullptr)
            return contents;

        std::vector<float> interleaved;
        std::vector<float> chunk (static_cast<size_t> (4096 * info.channels));

        for (sf_count_t got; (got = sf_readf_float (handle, chunk.data(), 4096)) > 0;)
            interleaved.insert (interleaved.end(), chunk.begin(), chunk.begin() + got * info.channels);

        sf_close (handle);
        const auto frames = static_cast<int> (interleaved.size()) / info.channels;
        contents.audio.setSize (info.channels, frames);

        for (int i = 0; i < frames; ++i)
            for (int channel = 0; channel < info.channels; ++channel)
                contents.audio.setSample (channel, i, interleaved[static_cast<size_t> (i * info.channels + channel)]);

        contents.sampleRate = info.samplerate;
        contents.format = info.format;
        return contents;
    }

    /** What a host would produce: the same processor, prepared and fed the same blocks. */
    inline juce::AudioBuffer<float> processDirectly (juce::AudioBuffer<float> audio, double sampleRate, int blockSize,
                                                     float threshold, bool effectOn = true)
    {
        HushlineAudioProcessor processor;
        const auto layout = audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        processor.setBusesLayout ({ { layout }, { layout } });
        processor.enableAllBuses();
        processor.getParameters().getParameter (ParameterIds::threshold)->setValueNotifyingHost (threshold);
        processor.getParameters().getParameter (ParameterIds::isOn)->setValueNotifyingHost (effectOn ? 1.0f : 0.0f);
        processor.prepareToPlay (sampleRate, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int count = std::min (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, count);
            processor.processBlock (block, midi);
        }

        return audio;
    }

    /** The index of the first sample that differs, or -1 when the two are the same bit for bit. */
    inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return 0;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                    return i;

        return -1;
    }
}
