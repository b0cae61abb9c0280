#pragma once

/** Where the gate counts as open and where as closed, by the gain it applies: the pedal's gate
    lamp starts to light below the first mark and is fully lit below the second, and the render
    tool's plot draws its open and closed lanes at the same two. */
struct GateMarks
{
    static constexpr float openAboveDecibels = -6.0f;
    static constexpr float closedBelowDecibels = -20.0f;

    GateMarks() = delete;
};
