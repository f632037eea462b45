#pragma once

#include "engine/MotionEngine.h"

#include <cstdint>
#include <functional>

// Helpers for the engine tests: parameter settings in one place, and a player that feeds the
// engine a signal and reports each output sample with the cycle counter it was made at.

struct EngineSettings
{
    float angle = 45.0f;
    float vol = 50.0f;
    float pitch = 50.0f;
    float verb = 50.0f;
    bool sync = true;
    int division = 16;
    float freeMs = 1000.0f;

    void applyTo (MotionEngine& engine) const
    {
        engine.angle = angle;
        engine.vol = vol;
        engine.pitch = pitch;
        engine.verb = verb;
        engine.speedSync = sync;
        engine.divisionIndex = division;
        engine.speedFreeMs = freeMs;
    }
};

// Free-running cycles of one second: sampleRate samples each.
inline EngineSettings oneSecondCycles (EngineSettings settings = {})
{
    settings.sync = false;
    settings.freeMs = 1000.0f;
    return settings;
}

// Prepares as the processor does (prepare, then the parameter values), then restarts the cycle so
// that the first one already has the settings' length.
inline void prepareEngine (MotionEngine& engine, double sampleRate, int numChannels,
                           const EngineSettings& settings, int blockSize = 512)
{
    engine.prepare (sampleRate, blockSize, numChannels);
    settings.applyTo (engine);
    engine.restartCycle();
}

// Repeatable white noise in -0.5 to 0.5, different on each channel.
inline float noiseAt (int sampleIndex, int channel)
{
    auto x = (std::uint32_t) sampleIndex * 2654435761u ^ (std::uint32_t) (channel + 1) * 0x9e3779b9u;
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    return (float) (x & 0xffffffu) / 16777216.0f - 0.5f;
}

using SignalFunction = std::function<float (int sampleIndex, int channel)>;
using OutputVisitor = std::function<void (int sampleIndex, int counter, const juce::AudioBuffer<float>& block, int i)>;

// Plays numSamples through the engine in blocks, hostBpm and playing throughout. Each output
// sample is handed to visit with the cycle counter it was processed at.
inline void play (MotionEngine& engine, int numChannels, int numSamples, const SignalFunction& signal,
                  const OutputVisitor& visit, int blockSize = 64, float hostBpm = 120.0f)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);
        block.setSize (numChannels, length, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                block.setSample (channel, i, signal (start + i, channel));

        // The counter of each sample: the wrap comes at the first sample whose counter has reached
        // the period; the cycles after it have the period the engine holds after the block.
        int counter = engine.cycleCounter;
        int period = engine.cyclePeriod;
        engine.process (block, hostBpm, true);

        for (int i = 0; i < length; ++i)
        {
            if (counter >= period)
            {
                counter = 0;
                period = engine.cyclePeriod;
            }

            visit (start + i, counter, block, i);
            ++counter;
        }
    }
}
