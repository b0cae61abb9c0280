#pragma once

#include "dsp/Float4.h"

#include <cstdint>

// The noise-reduction unit's envelope: it follows the detector level along an
// exponential rising curve (towards 5) or falling curve (towards 0), restarting the
// curve from the present value at every change of direction.
class EnvelopeFollower
{
public:
    // Moves the envelope one sample towards `level` and answers the new envelope.
    float advance (float level) noexcept;

    // advance() for every level of a block: envelopes[i] is the answer to levels[i]. The two
    // arrays must not overlap.
    void follow (const float* levels, float* envelopes, int count) noexcept;

    float getEnvelope() const noexcept { return envelope; }
    int32_t getStepCount() const noexcept { return stepCount; }

private:
    int carryOnFalling (const float* levels, float* envelopes, int index, int count) noexcept;
    int carryOnRising (const float* levels, float* envelopes, int index, int count) noexcept;
    // Where a group of steps stopped: its candidates and how many of them the curve took.
    struct GroupStop
    {
        Float4 group;
        int32_t steps;
    };

    template <typename Candidates, typename Mask>
    static int32_t keepWholeGroups (int32_t groups, const float* levels, float* envelopes, Float4& last,
                                    GroupStop& stop, Candidates candidatesOf, Mask goingOn) noexcept;
    void settleAfter (Float4 last, const GroupStop& stop, float lastLevel, float& value) noexcept;
    bool isReversal (float level) const noexcept;
    void startCurveIfNeeded() noexcept;
    int32_t takeStep() noexcept;
    float fallingCurve (int32_t step) const noexcept;
    float risingCurve (int32_t step) const noexcept;

    // Resting value of both curves' state: the detector level of silence.
    static constexpr float restingLevel = 3.8f;
    // Steps of a running curve worked out together.
    static constexpr int32_t groupSteps = static_cast<int32_t> (Float4::width);
    static constexpr int wholeGroup = (1 << Float4::width) - 1;

    float envelope = restingLevel;
    float segmentStart = restingLevel;
    float previousEnvelope = restingLevel;
    float previousLevel = restingLevel;
    int32_t stepCount = 0;
    bool segmentStarted = false;
    bool countRestarted = false;
};
