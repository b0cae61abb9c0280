/*
 * Synthesises the demonstration clip: 10 s of mono audio at 48 kHz holding four plucked-string
 * notes from the riff table, with hiss and mains hum added over the whole length. Both generators
 * start from fixed seeds, so render produces identical samples on each run. pauses and notes
 * derive their sample spans from the same riff table and constants, so the measurement windows
 * move with any change to note timing. levelInDecibels turns such spans into one RMS level.
 */
#include "DemoClip.h"

#include <cmath>
#include <cstdint>

namespace
{
    struct Note
    {
        double startSeconds;
        double frequency;
        double lengthSeconds;
    };

    // A short riff: low E, A, D, then a G left to ring, with silence between them.
    const Note riff[] = {
        { 0.50, 82.41, 1.2 },
        { 2.70, 110.00, 1.2 },
        { 4.90, 146.83, 1.2 },
        { 7.10, 196.00, 1.6 },
    };

    constexpr double clipSeconds = 10.0;
    constexpr double noteLevel = 0.5;
    constexpr double hissLevel = 0.0015;  // about -60 dBFS RMS: a single-coil pickup into a hot amp
    constexpr double humLevel = 0.002;    // 50 Hz mains with its odd harmonics
    constexpr double tailAllowance = 0.6; // seconds a released note takes to die below the noise

    /** A small deterministic generator, so the clip is identical everywhere. */
    class Noise
    {
    public:
        explicit Noise (uint32_t seed) : state (seed) {}

        double next() noexcept
        {
            // Unsigned arithmetic wraps modulo 2^32, which this update relies on.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give [0, 1), which is then mapped to [-1, 1).
            return static_cast<double> (state >> 8) / static_cast<double> (1u << 24) * 2.0 - 1.0;
        }

    private:
        uint32_t state;
    };

    /** Karplus-Strong: a burst of noise circulating in a delay line through a gentle low-pass. */
    void addPluckedString (juce::AudioBuffer<float>& audio, const Note& note, Noise& noise)
    {
        // The delay length sets the pitch: 48000 / 82.41 ≈ 582.4, rounded to 582 samples.
        const auto period = static_cast<size_t> (std::lround (DemoClip::sampleRate / note.frequency));
        std::vector<double> line (period);

        for (auto& value : line)
            value = noise.next() * noteLevel;

        const auto start = static_cast<int> (note.startSeconds * DemoClip::sampleRate);
        const auto length = static_cast<int> (note.lengthSeconds * DemoClip::sampleRate);
        const auto release = static_cast<int> (0.08 * DemoClip::sampleRate);
        auto* samples = audio.getWritePointer (0);

        // 57600 samples for a 1.2 s note, stopping early at the buffer's end.
        for (int i = 0; i < length && start + i < audio.getNumSamples(); ++i)
        {
            const auto index = static_cast<size_t> (i) % period;
            const auto next = (index + 1) % period;
            const double value = line[index];
            // Each sample becomes the sum of itself and its neighbour scaled by just under a half,
            // so the loop loses energy and high frequencies fade fastest.
            line[index] = 0.4985 * (value + line[next]);

            // The player mutes the string at the end: a short fade instead of a click.
            const double mute = i < length - release ? 1.0 : static_cast<double> (length - i) / release;
            // Adds rather than assigns, so the notes mix into the buffer.
            samples[start + i] += static_cast<float> (value * mute);
        }
    }

    void addRigNoise (juce::AudioBuffer<float>& audio)
    {
        Noise hiss (12345u);
        auto* samples = audio.getWritePointer (0);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double t = i / DemoClip::sampleRate;
            double hum = 0.0;

            // Harmonics 1, 3, 5 and 7 at 1/h amplitude.
            for (int harmonic = 1; harmonic <= 7; harmonic += 2)
                hum += std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * harmonic * t) / harmonic;

            // A uniform value in [-1, 1) has an RMS of 1/√3, so multiplying by √3 makes the hiss
            // RMS equal hissLevel.
            samples[i] += static_cast<float> (hiss.next() * hissLevel * std::sqrt (3.0) + hum * humLevel);
        }
    }

    // Truncates toward zero; for example, 0.45 s gives 21600.
    juce::int64 toSamples (double seconds) { return static_cast<juce::int64> (seconds * DemoClip::sampleRate); }
}

juce::AudioBuffer<float> DemoClip::render()
{
    juce::AudioBuffer<float> audio (1, static_cast<int> (toSamples (clipSeconds)));
    audio.clear();

    // One generator serves every note in turn, so each burst depends on the notes before it.
    Noise pluck (777u);

    for (const auto& note : riff)
        addPluckedString (audio, note, pluck);

    addRigNoise (audio);
    return audio;
}

std::vector<DemoClip::Span> DemoClip::pauses()
{
    std::vector<Span> spans;
    double previousEnd = 0.0;

    for (const auto& note : riff)
    {
        // The first span starts at 0.3 s; later ones wait tailAllowance after the previous note
        // ends. Each stops 50 ms before the next note. After the first note, which ends at 1.7 s,
        // the span is 2.3–2.65 s, samples 110400–127200.
        spans.push_back ({ toSamples (previousEnd + (previousEnd > 0.0 ? tailAllowance : 0.3)), toSamples (note.startSeconds - 0.05) });
        previousEnd = note.startSeconds + note.lengthSeconds;
    }

    // The final span runs from 8.7 + 0.6 = 9.3 s to the end: samples 446400–480000.
    spans.push_back ({ toSamples (previousEnd + tailAllowance), toSamples (clipSeconds) });
    return spans;
}

std::vector<DemoClip::Span> DemoClip::notes()
{
    std::vector<Span> spans;

    // Runs from 10 ms after the onset to halfway through the note; the first note gives 0.51–1.1
    // s, samples 24480–52800.
    for (const auto& note : riff)
        spans.push_back ({ toSamples (note.startSeconds + 0.01), toSamples (note.startSeconds + note.lengthSeconds * 0.5) });

    return spans;
}

double DemoClip::levelInDecibels (const juce::AudioBuffer<float>& audio, const std::vector<Span>& spans)
{
    double sum = 0.0;
    juce::int64 count = 0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);

        for (const auto& span : spans)
        {
            // Span ends are clamped to the buffer length; starts are not.
            for (auto i = span.start; i < std::min<juce::int64> (span.end, audio.getNumSamples()); ++i)
            {
                sum += static_cast<double> (samples[i]) * samples[i];
                ++count;
            }
        }
    }

    // All channels and spans are pooled. With no samples the RMS is 0, which gainToDecibels
    // reports as −200 dB.
    const double rms = count > 0 ? std::sqrt (sum / static_cast<double> (count)) : 0.0;
    return juce::Decibels::gainToDecibels (rms, -200.0);
}
