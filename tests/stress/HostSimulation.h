#pragma once

#include "processor/PluginProcessor.h"

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

// What the stress, sweep, real-time and load checks need of a host: a play head with a chosen
// tempo and transport, the channel layout, and parameter changes made the way hosts and the
// editor make them.
namespace HostSimulation
{
    // The transport as a host reports it. Read on the audio thread only.
    struct PlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            if (bpm.has_value())
                info.setBpm (*bpm);
            info.setIsPlaying (playing);
            return info;
        }

        bool hasPosition = true;
        std::optional<double> bpm = 120.0;
        bool playing = true;
    };

    // Mono or stereo on both buses, as a host negotiates it before activation.
    inline bool setChannels (TamselAudioProcessor& processor, int channels)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return processor.setBusesLayout (layout);
    }

    inline juce::RangedAudioParameter& parameter (TamselAudioProcessor& processor, const juce::String& id)
    {
        auto* found = processor.apvts.getParameter (id);
        jassert (found != nullptr);
        return *found;
    }

    // A value in the parameter's own units, applied as the editor applies a typed value: snapped and
    // clamped by the range, then set with host notification.
    inline void setRealValue (TamselAudioProcessor& processor, const juce::String& id, float value)
    {
        auto& target = parameter (processor, id);
        target.setValueNotifyingHost (target.convertTo0to1 (value));
    }

    // A normalised value, as host automation sets it.
    inline void setNormalisedValue (TamselAudioProcessor& processor, const juce::String& id, float value)
    {
        parameter (processor, id).setValueNotifyingHost (value);
    }

    inline const juce::StringArray& parameterIDs()
    {
        static const juce::StringArray ids { ParameterIDs::angle, ParameterIDs::speedBpm, ParameterIDs::speedFree,
                                             ParameterIDs::speedSync, ParameterIDs::vol, ParameterIDs::pitch,
                                             ParameterIDs::verb, ParameterIDs::input, ParameterIDs::mix,
                                             ParameterIDs::output };
        return ids;
    }

    // The ten raw values in layout order.
    inline std::vector<float> rawValues (const TamselAudioProcessor& processor)
    {
        std::vector<float> values;
        for (const auto& id : parameterIDs())
            values.push_back (processor.apvts.getRawParameterValue (id)->load());
        return values;
    }

    // The engine's ten parameter fields, in the same order and units as rawValues.
    inline std::vector<float> engineValues (const TamselAudioProcessor& processor)
    {
        const auto& engine = processor.engine;
        return { engine.angle.load(), (float) engine.divisionIndex.load(), engine.speedFreeMs.load(),
                 engine.speedSync.load() ? 1.0f : 0.0f, engine.vol.load(), engine.pitch.load(),
                 engine.verb.load(), engine.inputDb.load(), engine.mix.load(), engine.outputDb.load() };
    }

    // Sets every parameter to a random normalised value, as host automation does.
    inline void automateAll (TamselAudioProcessor& processor, juce::Random& random)
    {
        for (const auto& id : parameterIDs())
            setNormalisedValue (processor, id, random.nextFloat());
    }

    // The host's audio thread: processes blocks of noise inside the processor's callback lock, as
    // JUCE's VST3 client does, until stopped; the transport starts and stops now and then. With
    // `automate`, every parameter gets a new value before each block, as host automation arrives.
    // With `realTime`, blocks come at the pace of the sample rate instead of as fast as possible.
    class AudioThread
    {
    public:
        struct Options
        {
            double sampleRate = 48000.0;
            int blockSize = 256;
            bool automate = false;
            bool realTime = false;
        };

        AudioThread (TamselAudioProcessor& processorToDrive, Options optionsToUse)
            : processor (processorToDrive), options (optionsToUse)
        {
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (options.sampleRate, options.blockSize);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread() { stop(); }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
            processor.setPlayHead (nullptr);
        }

        int blocksProcessed() const noexcept { return blocks.load(); }
        bool allOutputFiniteAndWithinFullScale() const noexcept { return finite.load(); }

    private:
        void run()
        {
            juce::Random random (4711);
            juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), options.blockSize);
            juce::MidiBuffer midi;
            const auto blockDuration = std::chrono::duration<double> (options.blockSize / options.sampleRate);
            auto due = std::chrono::steady_clock::now();

            for (int index = 0; running.load(); ++index)
            {
                if (options.automate)
                    automateAll (processor, random);

                playHead.playing = index % 200 < 180;
                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (block, midi);
                }

                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        if (! std::isfinite (block.getSample (channel, i)) || std::abs (block.getSample (channel, i)) > 1.0f)
                            finite = false;
                ++blocks;

                if (options.realTime)
                {
                    due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);
                    std::this_thread::sleep_until (due);
                }
            }
        }

        TamselAudioProcessor& processor;
        const Options options;
        PlayHead playHead;
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::atomic<bool> finite { true };
        std::thread thread;
    };

    // A twin instance's input: every sample that the processor must treat as 0 (not-a-number,
    // denormals) or as full scale (infinities) made so, for comparing outputs with a dirty input.
    inline float cleaned (float x)
    {
        if (std::isnan (x) || std::fpclassify (x) == FP_SUBNORMAL)
            return 0.0f;
        if (std::isinf (x))
            return x > 0.0f ? FLT_MAX : -FLT_MAX;
        return x;
    }
}
