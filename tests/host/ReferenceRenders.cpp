/*
 * Builds the reference render cases, runs them through a loaded VST2 library, and saves or loads
 * them as one flat binary file. makeCases fills each Case's input from deterministic generators:
 * seeded hiss plus tones and gated notes. render drives a Vst2Effect over that input, splitting it
 * at each parameter change so that changes land between blocks. write and read stream the cases
 * through Writer and Reader in the same field order after a magic header. write stores whatever
 * output each case holds, and read rejects the whole file on any size or consistency failure.
 */
#include "ReferenceRenders.h"

#include "TestSignal.h"
#include "Vst2Effect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <type_traits>

namespace ReferenceRenders
{
    namespace
    {
        // Parameter indices used both for setParameter and in ParameterChange::index; render sets
        // the threshold through the first before starting.
        constexpr int thresholdIndex = 0;
        constexpr int onOffIndex = 1;
        constexpr float twoPi = 6.2831853f;

        // Bumped whenever the layout below changes, so an old file is refused, not misread.
        constexpr char fileMagic[] = "STILLWAVE RENDERS 1\n";

        // Linear congruential step; the unsigned multiply and add wrap modulo 2^32, so a given
        // seed always yields the same sequence on every build.
        std::uint32_t nextRandom (std::uint32_t& state)
        {
            state = state * 1664525u + 1013904223u;
            return state;
        }

        /** Hiss between -level and level. */
        float noise (std::uint32_t& state, float level)
        {
            // The top 24 bits (0 to 16777215) divided by 8388608 span 0 to just under 2, so
            // subtracting 1 gives -1 up to just under 1: 0 maps to -level, 16777215 to about
            // level.
            return level * (static_cast<float> (nextRandom (state) >> 8) / 8388608.0f - 1.0f);
        }

        /** A note whose level climbs slowly from nothing, holds, and stops, over hiss: the level
            stays above the envelope for seconds (a long rising curve), then below it (a long
            falling one). */
        std::vector<float> swellAndRelease (float sampleRate, std::uint32_t seed)
        {
            // Seconds to whole samples, truncated: at 44.1 kHz, at (0.5f) is 22050 and at (3.0f)
            // is 132300.
            const auto at = [sampleRate] (float seconds) { return static_cast<int> (seconds * sampleRate); };
            const int length = at (7.5f);
            std::vector<float> samples (static_cast<size_t> (length));
            std::uint32_t state = seed;

            for (int i = 0; i < length; ++i)
            {
                // Zero until 0.5 s, then a linear ramp reaching 1 at 3.5 s; for example at i =
                // 88200 (2 s), (88200 - 22050) / 132300 gives 0.5.
                const float swell = std::clamp (static_cast<float> (i - at (0.5f)) / static_cast<float> (at (3.0f)), 0.0f, 1.0f);
                // Holds at 0.6 from 3.5 s to 4.5 s, then leaves only hiss for the last 3 seconds.
                const float level = i < at (4.5f) ? 0.6f * swell : 0.0f;
                const float tone = level * std::sin (twoPi * 196.0f * static_cast<float> (i) / sampleRate);
                samples[static_cast<size_t> (i)] = tone + noise (state, 0.002f);
            }

            return samples;
        }

        /** A loud held note, then seconds of very low hiss. */
        std::vector<float> sustainThenHiss (float sampleRate, std::uint32_t seed, float frequency)
        {
            // Two seconds of note inside five seconds: at 96 kHz, 192000 tone samples out of
            // 480000.
            const int noteLength = static_cast<int> (2.0f * sampleRate);
            const int length = static_cast<int> (5.0f * sampleRate);
            std::vector<float> samples (static_cast<size_t> (length));
            std::uint32_t state = seed;

            for (int i = 0; i < length; ++i)
            {
                const float tone = i < noteLength ? 0.9f * std::sin (twoPi * frequency * static_cast<float> (i) / sampleRate) : 0.0f;
                samples[static_cast<size_t> (i)] = tone + noise (state, 0.001f);
            }

            return samples;
        }

        /** Soft plucks that die away, with true digital silence (zeros) between them. */
        std::vector<float> plucksAndSilence (float sampleRate)
        {
            const int length = static_cast<int> (5.0f * sampleRate);
            // At 44.1 kHz a pluck starts every 22050 samples and rings for 13230; the remaining
            // 8820 samples stay exactly zero because the vector is zero-filled and never written
            // there.
            const int period = static_cast<int> (0.5f * sampleRate);
            const int ring = static_cast<int> (0.3f * sampleRate);
            std::vector<float> samples (static_cast<size_t> (length));
            // Fixed seed, and the noise state advances only inside rings, so one sequence runs on
            // across all plucks.
            std::uint32_t state = 7;

            for (int i = 0; i < length; ++i)
            {
                const int sinceStart = i % period;

                if (sinceStart < ring)
                {
                    // Falls to exp (-8), about 0.00034 of the start, by the end of each ring.
                    const float decay = std::exp (-8.0f * static_cast<float> (sinceStart) / static_cast<float> (ring));
                    // The pluck number i / period cycles the pitch through 110, 220, 330 and 440
                    // Hz.
                    const float pitch = 110.0f * static_cast<float> (1 + (i / period) % 4);
                    samples[static_cast<size_t> (i)] = 0.2f * decay * std::sin (twoPi * pitch * static_cast<float> (sinceStart) / sampleRate)
                        + noise (state, 0.0005f);
                }
            }

            return samples;
        }

        Channels stereoGatedTone (int length)
        {
            // Seeds 1 and 2 and tone steps 0.03 and 0.07, the same channels as testSignal (2,
            // length) in the audio test.
            return { gatedToneWithNoise (length, 1, 0.03f), gatedToneWithNoise (length, 2, 0.07f) };
        }

        //==============================================================================
        class Writer
        {
        public:
            explicit Writer (const std::string& path) : out (path, std::ios::binary) {}

            // Raw bytes in the machine's own byte order and float layout; the static_assert
            // rejects any type whose bytes cannot simply be copied.
            template <typename Value>
            void value (Value v)
            {
                static_assert (std::is_trivially_copyable_v<Value>);
                out.write (reinterpret_cast<const char*> (&v), sizeof (v));
            }

            // A 32-bit length followed by the characters, with no terminator; Reader::text reads
            // it back the same way.
            void text (const std::string& s)
            {
                value (static_cast<std::uint32_t> (s.size()));
                out.write (s.data(), static_cast<std::streamsize> (s.size()));
            }

            // Only the first channel's length is stored, so every channel must be that length. An
            // empty Channels writes two zeros and no samples.
            void channels (const Channels& c)
            {
                value (static_cast<std::uint32_t> (c.size()));
                value (static_cast<std::uint32_t> (c.empty() ? 0 : c.front().size()));

                for (const auto& channel : c)
                    out.write (reinterpret_cast<const char*> (channel.data()),
                               static_cast<std::streamsize> (channel.size() * sizeof (float)));
            }

            // Closing flushes the buffered data; a failed open, write or flush all leave fail ()
            // set, so this single check covers the whole file.
            bool finish()
            {
                out.close();
                return ! out.fail();
            }

            std::ofstream out;
        };

        class Reader
        {
        public:
            explicit Reader (const std::string& path) : in (path, std::ios::binary) {}

            template <typename Value>
            Value value()
            {
                // Value-initialised, so bytes a short read leaves unfilled stay zero; callers test
                // the stream afterwards rather than the value.
                Value v {};
                in.read (reinterpret_cast<char*> (&v), sizeof (v));
                return v;
            }

            std::string text()
            {
                const auto size = value<std::uint32_t>();
                // A name longer than any case's is a damaged file, not an allocation to make.
                if (! in || size > 1000)
                {
                    in.setstate (std::ios::failbit);
                    return {};
                }

                std::string s (size, '\0');
                in.read (s.data(), static_cast<std::streamsize> (size));
                return s;
            }

            // More than two channels, or more than 10000000 samples, is taken as damage. Setting
            // failbit makes every later read fail too, and read checks the stream after each case.
            Channels channels()
            {
                const auto numChannels = value<std::uint32_t>();
                const auto length = value<std::uint32_t>();

                if (! in || numChannels > 2 || length > 10000000)
                {
                    in.setstate (std::ios::failbit);
                    return {};
                }

                // Sized from the header before any sample is read, matching the layout
                // Writer::channels produced.
                Channels c (numChannels, std::vector<float> (length));

                for (auto& channel : c)
                    in.read (reinterpret_cast<char*> (channel.data()), static_cast<std::streamsize> (length * sizeof (float)));

                return c;
            }

            std::ifstream in;
        };

        // Copies samples [start, end) of each channel; callers must keep 0 <= start <= end <=
        // every channel's length.
        Channels slice (const Channels& channels, int start, int end)
        {
            Channels part;

            for (const auto& channel : channels)
                part.emplace_back (channel.begin() + start, channel.begin() + end);

            return part;
        }
    }

    // Fields left unset keep the Case defaults, so cases that set no rate run at 48 kHz and cases
    // that set no block size use blocks of 512.
    std::vector<Case> makeCases()
    {
        std::vector<Case> cases;

        {
            Case c;
            c.name = "stereo phrases, 48 kHz, blocks of 512";
            c.threshold = 0.8f;
            // Three seconds at 48 kHz, during which the tone switches every 6000 samples, opening
            // and closing the gate 24 times.
            c.input = stereoGatedTone (144000);
            cases.push_back (std::move (c));
        }

        {
            Case c;
            c.name = "mono swell and long release, 44.1 kHz, blocks of 64";
            c.sampleRate = 44100.0f;
            c.blockSize = 64;
            c.threshold = 0.5f;
            c.input = { swellAndRelease (c.sampleRate, 11) };
            cases.push_back (std::move (c));
        }

        {
            Case c;
            c.name = "stereo held note then hiss, 96 kHz, blocks of 441";
            c.sampleRate = 96000.0f;
            c.blockSize = 441;
            c.threshold = 0.3f;
            c.input = { sustainThenHiss (c.sampleRate, 3, 82.4f), sustainThenHiss (c.sampleRate, 4, 123.5f) };
            cases.push_back (std::move (c));
        }

        {
            Case c;
            c.name = "stereo with the host moving the threshold and switching off and on, 48 kHz, blocks of 300";
            c.blockSize = 300;
            c.threshold = 0.5f;
            // Changes must be in ascending order of atSample. The effect is switched off from
            // 90000 to 100200; every position divides by 300, so each change falls on a block
            // boundary.
            c.changes = { { 30000, thresholdIndex, 0.2f },
                          { 60000, thresholdIndex, 1.0f },
                          { 90000, onOffIndex, 0.0f },
                          { 100200, onOffIndex, 1.0f },
                          { 120000, thresholdIndex, 0.0f } };
            c.input = stereoGatedTone (140000);
            cases.push_back (std::move (c));
        }

        {
            Case c;
            c.name = "mono plucks and digital silence, 44.1 kHz, blocks of 1024";
            c.sampleRate = 44100.0f;
            c.blockSize = 1024;
            c.threshold = 1.0f;
            c.input = { plucksAndSilence (c.sampleRate) };
            cases.push_back (std::move (c));
        }

        return cases;
    }

    Channels render (const Vst2Library& library, const Case& renderCase)
    {
        // A fresh effect each call, so each case starts from the plug-in's initial state.
        const Vst2Effect effect (library.findEntryPoint ("VSTPluginMain"));

        // With no effect or no channels there is nothing to render, and the empty result is
        // returned in place of output.
        if (! effect.isValid() || renderCase.input.empty())
            return {};

        const auto numChannels = static_cast<int> (renderCase.input.size());
        Vst2::VstSpeakerArrangement arrangement {};
        // Type 0 for mono and 1 for stereo, as in the audio test's useLayout; the return value of
        // the dispatch is not checked here.
        arrangement.type = numChannels == 1 ? 0 : 1;
        arrangement.numChannels = numChannels;
        auto outputArrangement = arrangement;
        effect.dispatch (Vst2::effSetSpeakerArrangement, 0, reinterpret_cast<Vst2::VstIntPtr> (&arrangement), &outputArrangement);

        // Set before start, so the first block already uses the case's threshold.
        effect.setParameter (thresholdIndex, renderCase.threshold);
        effect.start (renderCase.sampleRate, renderCase.blockSize);

        const auto length = static_cast<int> (renderCase.input.front().size());
        Channels output (renderCase.input.size());
        int position = 0;
        auto change = renderCase.changes.begin();

        // Each pass processes up to the next change, or to the end, and then applies every change
        // due at that position. Case 4 processes 0 to 30000, sets the threshold to 0.2, then
        // processes 30000 to 60000, and so on. A change at sample 0 is applied before any audio,
        // and changes at or past the end are never applied.
        while (position < length)
        {
            const int end = change != renderCase.changes.end() ? std::min (change->atSample, length) : length;

            if (end > position)
            {
                // The effect receives the input only in pieces that end at a change, so a change
                // always falls between two calls.
                const auto part = effect.process (slice (renderCase.input, position, end), renderCase.blockSize);

                for (size_t channel = 0; channel < output.size(); ++channel)
                    output[channel].insert (output[channel].end(), part[channel].begin(), part[channel].end());

                position = end;
            }

            // Applies every change whose sample has been reached, including several at one
            // position and any whose sample lies before the current one.
            for (; change != renderCase.changes.end() && change->atSample <= position; ++change)
                effect.setParameter (change->index, change->value);
        }

        return output;
    }

    bool write (const std::string& path, const std::vector<Case>& cases)
    {
        Writer writer (path);
        // strlen leaves out the terminating zero, so the header is exactly the visible characters;
        // read compares the same count.
        writer.out.write (fileMagic, static_cast<std::streamsize> (std::strlen (fileMagic)));
        writer.value (static_cast<std::uint32_t> (cases.size()));

        for (const auto& c : cases)
        {
            writer.text (c.name);
            writer.value (c.sampleRate);
            // Ints are stored as fixed 32-bit values so that both builds agree on the field size.
            writer.value (static_cast<std::int32_t> (c.blockSize));
            writer.value (c.threshold);
            writer.value (static_cast<std::uint32_t> (c.changes.size()));

            for (const auto& change : c.changes)
            {
                writer.value (static_cast<std::int32_t> (change.atSample));
                writer.value (static_cast<std::int32_t> (change.index));
                writer.value (change.value);
            }

            // Input then output, each with its own channel count and length, which read checks
            // against each other.
            writer.channels (c.input);
            writer.channels (c.output);
        }

        return writer.finish();
    }

    std::vector<Case> read (const std::string& path)
    {
        Reader reader (path);
        // Reads exactly the header's length, so a file written by a different layout fails the
        // comparison before any count is trusted.
        std::string magic (std::strlen (fileMagic), '\0');
        reader.in.read (magic.data(), static_cast<std::streamsize> (magic.size()));

        if (! reader.in || magic != fileMagic)
            return {};

        const auto count = reader.value<std::uint32_t>();

        // More than 100 cases is taken as damage rather than allocated.
        if (count > 100)
            return {};

        std::vector<Case> cases (count);

        for (auto& c : cases)
        {
            c.name = reader.text();
            c.sampleRate = reader.value<float>();
            c.blockSize = reader.value<std::int32_t>();
            c.threshold = reader.value<float>();
            const auto numChanges = reader.value<std::uint32_t>();

            // Checked before the changes are allocated; a block size of zero or less cannot be
            // rendered.
            if (! reader.in || numChanges > 1000 || c.blockSize <= 0)
                return {};

            c.changes.resize (numChanges);

            for (auto& change : c.changes)
            {
                change.atSample = reader.value<std::int32_t>();
                change.index = reader.value<std::int32_t>();
                change.value = reader.value<float>();
            }

            c.input = reader.channels();
            c.output = reader.channels();

            // Input must not be empty and output must match it in channel count and first-channel
            // length; since the sizes are then equal and nonzero, output.front () is valid.
            if (! reader.in || c.input.empty() || c.output.size() != c.input.size()
                || c.output.front().size() != c.input.front().size())
                return {};
        }

        // Anything after the last case means the file is not what this code wrote.
        if (reader.in.peek() != std::ifstream::traits_type::eof())
            return {};

        // Only reached when every case was read whole and nothing follows the last one.
        return cases;
    }
}
