#pragma once

#include "state/Utf8Text.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <memory>

/** The framework's message manager and GUI support, made once per fuzzing process.

    Never shut down: libFuzzer ends the process through exit(), whose order of static
    destruction would run the framework's shutdown after the framework's own statics are gone.
    Objects the harnesses keep across inputs are left alive for the same reason. */
inline void initialiseFrameworkOnce()
{
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    (void)framework;
}

/** The fuzzer's bytes as text, the way bytes from outside become text in the plug-in. */
inline juce::String textFromBytes (const uint8_t* data, size_t size)
{
    return Utf8Text::fromUntrustedBytes (reinterpret_cast<const char*> (data), std::min<size_t> (size, 1 << 20));
}

/** Stops the process the way a sanitizer would, so libFuzzer keeps the input. */
inline void fuzzCheck (bool condition)
{
    if (! condition)
        __builtin_trap();
}
