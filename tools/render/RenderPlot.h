#pragma once

#include "processor/GateMarks.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** A picture of what the noise reduction did to one file: the input's and the output's level
    envelopes over time on one axis, the gain applied below them, and the stretches where the
    reduction held the signal down, marked across both, so that a player sees at a glance where
    it closed and where it opened again.

    Drawn with the framework's software renderer into an image: no display is needed.
*/
class RenderPlot
{
public:
    /** expectedFrames sizes the time resolution; more frames than that are taken too. */
    RenderPlot (double sampleRate, juce::int64 expectedFrames);

    /** Takes the next block as it went in and as it came out. */
    void addBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numFrames);

    /** The title carries the settings (the threshold); the subtitle what was rendered. */
    juce::Image draw (const juce::String& title, const juce::String& subtitle) const;

    /** Where the reduction was holding the signal down, as spans of frames: the gain fell below
        closedBelowDecibels and had not yet risen back above openAboveDecibels. Each channel has
        a reduction of its own; the signal counts as let through while either lets it pass. */
    struct Span
    {
        juce::int64 start = 0, end = 0;
    };

    std::vector<Span> findClosedSpans() const;

    // The pedal's gate lamp lights between the same two marks.
    static constexpr float closedBelowDecibels = GateMarks::closedBelowDecibels;
    static constexpr float openAboveDecibels = GateMarks::openAboveDecibels;

    static constexpr int width = 1200, height = 640;

private:
    static constexpr int maximumChannels = 2;
    using ChannelGains = std::array<float, maximumChannels>;

    /** A short stretch of frames, summarised. */
    struct Bin
    {
        float inputPeak = 0.0f; // the largest input magnitude, over the channels
        float outputPeak = 0.0f;
        ChannelGains inputPeakOfChannel {};
        ChannelGains gainOfChannel { -1.0f, -1.0f }; // at that channel's peak; negative: digital silence
    };

    /** Each bin's gain per channel, the last known one standing through digital silence, which
        says nothing about the gain. */
    std::vector<ChannelGains> gainsThroughSilence() const;

    double sampleRate;
    int numChannels = 1;
    juce::int64 framesPerBin;
    juce::int64 framesTaken = 0;
    std::vector<Bin> bins;
};
