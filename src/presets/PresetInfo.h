#pragma once

#include <juce_core/juce_core.h>

/** One stored preset as the menus list it. An id of 0 stands for "no stored preset". */
struct PresetInfo
{
    int id = 0;
    juce::String name;

    bool operator== (const PresetInfo& other) const { return id == other.id && name == other.name; }
    bool operator!= (const PresetInfo& other) const { return ! operator== (other); }
};
