#pragma once

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <memory>

/** The framework's message manager and GUI support, made once per fuzzing process. */
inline void initialiseFrameworkOnce()
{
    static const auto framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    (void) framework;
}

/** The fuzzer's bytes as text, whatever their encoding. */
inline juce::String textFromBytes (const uint8_t* data, size_t size)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (std::min<size_t> (size, 1 << 20)));
}

/** Stops the process the way a sanitizer would, so libFuzzer keeps the input. */
inline void fuzzCheck (bool condition)
{
    if (! condition)
        __builtin_trap();
}
