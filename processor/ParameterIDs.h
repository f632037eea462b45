#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The parameter IDs name each parameter everywhere: the parameter tree, the engine copy, the
// editor's bindings and the saved state. The display names only name them in the layout.
namespace ParameterIDs
{
    extern const juce::String angle;
    extern const juce::String speedBpm;
    extern const juce::String speedFree;
    extern const juce::String speedSync;
    extern const juce::String vol;
    extern const juce::String pitch;
    extern const juce::String verb;
    extern const juce::String input;
    extern const juce::String mix;
    extern const juce::String output;

    // The ten in layout order.
    inline constexpr std::array<const juce::String*, 10> inLayoutOrder {
        &angle, &speedBpm, &speedFree, &speedSync, &vol, &pitch, &verb, &input, &mix, &output
    };
}

namespace ParameterNames
{
    extern const juce::String angle;
    extern const juce::String speedBpm;
    extern const juce::String speedFree;
    extern const juce::String speedSync;
    extern const juce::String vol;
    extern const juce::String pitch;
    extern const juce::String verb;
    extern const juce::String input;
    extern const juce::String mix;
    extern const juce::String output;
}
