#pragma once

#include "processor/PluginProcessor.h"

// Helpers shared by the processor tests: setting parameters the way a host does, reading the
// tree's raw values, and a play head with a chosen tempo and transport state.

// Sets a parameter from a value in its own units, through its normalised value, notifying as a host would.
inline void setParameter (TamselAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float rawValue (const TamselAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        return info;
    }

    bool hasPosition = true;
    juce::Optional<double> bpm = 120.0;
    bool playing = false;
};
