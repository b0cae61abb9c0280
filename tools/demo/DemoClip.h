#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The demonstration clip: plucked-string notes with pauses between them, over the hiss and
    mains hum of a guitar rig. Everything is computed, so the clip is the same on every machine. */
class DemoClip
{
public:
    static constexpr double sampleRate = 48000.0;

    struct Span
    {
        juce::int64 start;
        juce::int64 end;
    };

    /** The whole clip, mono. */
    static juce::AudioBuffer<float> render();

    /** Stretches between notes where only noise plays (the tail of each note has died away). */
    static std::vector<Span> pauses();

    /** Stretches where a note rings. */
    static std::vector<Span> notes();

    /** Root-mean-square level over the spans, in dB relative to full scale. */
    static double levelInDecibels (const juce::AudioBuffer<float>& audio, const std::vector<Span>& spans);
};
