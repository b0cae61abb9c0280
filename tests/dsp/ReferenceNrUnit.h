#pragma once

// A deliberately plain, line-by-line model of the noise-reduction unit, kept only to
// check the optimised NR_Unit against: it computes all eight filter sums, shifts its
// history one entry at a time and takes exp, expf and pow every time the algorithm
// names them. Single-threaded; no attempt at speed.
//
// Those three are the correctly rounded ones of ExactMath, proved on all their arguments
// by tools/mathwalk against MPFR, and not the C library's: no C library rounds them all
// correctly, and they differ between libraries and CPUs, so a model on the C library
// would disagree with the unit wherever its library errs (the unit's own code path is
// still the model's own). The recorded golden output was made with glibc's functions;
// that the model on ExactMath still gives it shows the change moved no sample here.

#include "dsp/ExactMath.h"
#include "dsp/IAudioProcessor.h"
#include "dsp/NR_Tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

class ReferenceNrUnit
{
public:
    ReferenceNrUnit() { designFilter(); }

    void prepare (float rate, const float* initialParameters, uint8_t mode, uint32_t newFlags, uint8_t aux)
    {
        channelMode = mode;
        if (isBypassRequested (newFlags))
        {
            fade = 0.0f;
            fadingIn = false;
            fadingOut = false;
        }
        else if (fade == 0.0f && ! fadingIn && ! fadingOut)
        {
            fadingIn = true;
        }
        flags = newFlags;
        auxMode = aux;
        pendingSampleRate = rate;
        sampleRate = rate;
        if (initialParameters != nullptr)
            thresholdTarget = nr_tables::thresholdTable[tableIndex (initialParameters[0])] + 0.6f;
        designFilter();
    }

    void setParameter (int index, float value)
    {
        if (index >= 0 && index < 6)
            params[static_cast<std::size_t> (index)] = value;
    }

    void setSampleRate (float rate)
    {
        pendingSampleRate = rate;
        fade = 1.0f;
        fadingIn = false;
        fadingOut = true;
    }

    void setFlags (uint32_t word)
    {
        if (isBypassRequested (word) == isBypassRequested (flags))
            return;
        flags = word;
        if (isBypassRequested (word))
        {
            fade = 1.0f;
            fadingIn = false;
            fadingOut = true;
        }
        else
        {
            fade = 0.0f;
            fadingIn = true;
            fadingOut = false;
        }
    }

    void process (const float* inA, const float* inB, float* outA, float* outB, int count)
    {
        processKeyed (nullptr, inA, inB, outA, outB, count);
    }

    // The detector fed from the key (when not null), the gain applied to the input.
    void processKeyed (const float* key, const float* inA, const float* inB, float* outA, float* outB, int count)
    {
        thresholdTarget = nr_tables::thresholdTable[tableIndex (params[0])] + 0.6f;
        lowestGain = 1.0f;

        for (std::size_t i = 0; i < static_cast<std::size_t> (std::max (count, 0)); ++i)
        {
            const bool active = ! isBypassRequested (flags) || fade != 0.0f || fadingOut;
            if (! active)
            {
                const float a = inA[i];
                const float b = inB[i];
                outA[i] = a;
                outB[i] = b;
                continue;
            }

            if (thresholdTarget > thresholdLevel)
                thresholdLevel = std::min (thresholdTarget, thresholdLevel + 0.0001f);
            else if (thresholdTarget < thresholdLevel)
                thresholdLevel = std::max (thresholdTarget, thresholdLevel - 0.0001f);

            const float input = channelMode == 1 ? inB[i] : inA[i];
            const float processed = gainStage (input, key != nullptr ? key[i] : input);
            if (channelMode == 1)
                outB[i] = processed;
            else
                outA[i] = processed;

            if (fadingOut)
            {
                fade -= 1.0f / 256.0f;
                if (fade < 0.0f)
                {
                    fade = 0.0f;
                    fadingOut = false;
                    if (pendingSampleRate != sampleRate)
                    {
                        sampleRate = pendingSampleRate;
                        designFilter();
                    }
                    if (! isBypassRequested (flags))
                        fadingIn = true;
                }
            }
            else if (fadingIn)
            {
                fade += 1.0f / 256.0f;
                if (fade >= 1.0f)
                {
                    fade = 1.0f;
                    fadingIn = false;
                }
            }

            if (channelMode == 1)
                outA[i] = fade * outB[i];
            else
                outB[i] = fade * outA[i];
        }
    }

    float thresholdLevel = 0.0f;
    float thresholdTarget = 0.0f;
    float envelope = 3.8f;
    float fade = 1.0f;
    bool fadingIn = false;
    bool fadingOut = false;
    float sampleRate = 44100.0f;
    float previousInput = 0.0f;
    std::array<float, 40> history {};
    std::array<float, 40> coefficients {};

    // The lowest min (1, g) of the last process() call; 1 when every sample passed through.
    float getLowestGain() const { return lowestGain; }

private:
    float lowestGain = 1.0f;
    static std::size_t tableIndex (float knob)
    {
        const float position = knob * 255.0f;
        if (! (position >= 0.0f))
            return 0;
        if (position >= 255.0f)
            return 255;
        return static_cast<std::size_t> (std::trunc (position));
    }

    void designFilter()
    {
        const double b = 30000.0 / (8.0 * static_cast<double> (sampleRate));
        for (std::size_t j = 0; j < 40; ++j)
        {
            const double t = (static_cast<double> (j) - 19.5) * (b * 3.14159265358979323846);
            coefficients[j] = static_cast<float> (std::sin (t) * b / t);
        }
    }

    float gainStage (float x, float detected)
    {
        const float s = detected * -4313.7f;
        const float d = static_cast<float> (static_cast<double> (s - previousInput) * 0.125);
        std::array<float, 9> u {};
        for (int k = 1; k <= 8; ++k)
            u[static_cast<std::size_t> (k)] = static_cast<float> (k) * d + previousInput;
        previousInput = s;

        const float a = 0.8342f * 0.0001f;
        std::array<float, 9> y {};
        for (std::size_t k = 1; k <= 8; ++k)
        {
            const float q = (u[k] * a) / (std::fabs (u[k] * 0.0001f) + 0.2756f);
            for (std::size_t j = 39; j > 0; --j)
                history[j] = history[j - 1];
            history[0] = q;

            float sum = 0.0f;
            for (std::size_t j = 0; j < 40; ++j)
                sum += (coefficients[j] * history[j]) * nr_tables::hammingWindow[j];
            y[k] = sum;
        }

        float t = y[8] + 4.5f;
        if (t > 4.5f)
            t = t - 0.8f;
        else
            t = 9.0f - (t + 0.8f);
        const float level = t + 0.1f;

        advanceEnvelope (level);

        const float e = envelope;
        const float T = thresholdLevel;
        const float c = e - (4.5f - e) * 100.0f / 27.0f;
        const float h = (c - T >= 0.9f) ? T : c - 0.9f;
        const float k = h * 0.6666667f + 1.5f;
        const float exponent = ((k - T) * 2.0f + k + 0.6f - 4.5f) / 0.121999994f;
        const float g = tenToThe (exponent);
        lowestGain = std::min (lowestGain, std::min (1.0f, g));
        return std::min (0.95f, std::max (-0.95f, std::min (1.0f, g) * x));
    }

    // (float) pow (10.0, e). ExactMath takes e up to 0; from there up, and for NaN, the
    // gain law's min (1, g) gives 1 whatever g is.
    static float tenToThe (float e)
    {
        return e <= 0.0f ? ExactMath::exp10AsFloat (e) : 1.0f;
    }

    void advanceEnvelope (float L)
    {
        const float E = envelope;
        const float P = previousLevel;
        const float Q = previousEnvelope;

        if ((P > Q && E > L) || (L > E && Q > P))
        {
            segmentStarted = false;
            countRestarted = false;
        }
        if (L != E)
            previousLevel = L;

        if (E > L)
        {
            startCurve();
            previousEnvelope = E;
            const int32_t n = stepCount;
            envelope = static_cast<float> (static_cast<double> (segmentStart)
                                           * ExactMath::exp (-static_cast<double> (n) * 0.00000273100375));
            stepCount = std::min (n + 1, 499999999);
        }
        else if (L > E)
        {
            startCurve();
            previousEnvelope = E;
            const int32_t n = stepCount;
            const float w = ExactMath::expf (-static_cast<float> (n) * 0.000020246249f);
            envelope = (1.0f - w) * (5.0f - segmentStart) + segmentStart;
            stepCount = std::min (n + 1, 499999999);
        }
        else
        {
            segmentStarted = true;
        }
    }

    void startCurve()
    {
        if (segmentStarted)
            return;
        if (! countRestarted)
        {
            stepCount = 0;
            countRestarted = true;
        }
        segmentStart = envelope;
        segmentStarted = true;
    }

    std::array<float, 6> params {};
    uint8_t channelMode = 3;
    uint8_t auxMode = 0;
    uint32_t flags = 0;
    float pendingSampleRate = 44100.0f;
    float segmentStart = 3.8f;
    float previousEnvelope = 3.8f;
    float previousLevel = 3.8f;
    int32_t stepCount = 0;
    bool segmentStarted = false;
    bool countRestarted = false;
};
