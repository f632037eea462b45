// Random set-ups a host can produce, swept with a fixed seed: sample rates from 8 kHz to 384 kHz,
// mono and stereo, blocks from empty to twice the prepared size, every parameter at random and at
// its extremes, host tempi of 0, below 0, not a number, infinite and 10,000 bpm, the transport
// starting and stopping, and input with not-a-number samples, infinities, denormals and noise
// beyond full scale.
//
// Two instances run side by side: one gets the input as it is, its twin the same input with every
// not-a-number sample made 0, infinities made the largest finite values and denormals made 0.
// Whatever the first one is fed, its output must be finite, within full scale, free of denormals,
// and equal to its twin's: a not-a-number sample leaves no trace, not even within its own block.

#include "tests/stress/HostSimulation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace
{
    using HostSimulation::PlayHead;

    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // What a host may hand over as one block's input.
    enum class Input { silence, noise, loudNoise, sine, denormals, dirty, numKinds };

    struct Sweep
    {
        explicit Sweep (unsigned seed) : random (seed) {}

        float uniform (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); }
        int integer (int low, int high)       { return std::uniform_int_distribution<int> (low, high) (random); }
        bool chance (double p)                { return std::bernoulli_distribution (p) (random); }

        double sampleRate()
        {
            static const double rates[] = { 8000, 11025, 14000, 15556, 22050, 44100, 48000, 88200, 96000, 192000, 384000 };
            if (chance (0.3))
                return std::exp (uniform (std::log (8000.0f), std::log (384000.0f)));
            return rates[integer (0, (int) std::size (rates) - 1)];
        }

        int preparedSize()
        {
            static const int sizes[] = { 1, 16, 64, 441, 512, 1024, 2048 };
            return sizes[integer (0, (int) std::size (sizes) - 1)];
        }

        // From empty to twice the prepared size, with the edges more often than not.
        int blockSize (int prepared)
        {
            switch (integer (0, 5))
            {
                case 0:  return 0;
                case 1:  return prepared;
                case 2:  return prepared + 1;
                case 3:  return 2 * prepared;
                default: return integer (0, 2 * prepared);
            }
        }

        std::optional<double> tempo()
        {
            static const double special[] = { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::infinity(), 10000.0, 1.0e-3, 120.0 };
            const auto pick = integer (0, (int) std::size (special) + 1);
            if (pick == (int) std::size (special))
                return std::nullopt;
            if (pick > (int) std::size (special))
                return (double) uniform (20.0f, 300.0f);
            return special[pick];
        }

        // A value in the parameter's units as someone could type it: its ends, beyond them, the
        // values where the processing changes course, or anything in between.
        float realValue (const juce::String& id, const juce::NormalisableRange<float>& range)
        {
            static const float edges[] = { -infinity, infinity, -1.0e9f, 1.0e9f };
            const auto pick = integer (0, 9);
            if (pick < (int) std::size (edges))
                return edges[pick];
            if (pick == 4) return range.start;
            if (pick == 5) return range.end;
            if (pick == 6 && id == ParameterIDs::pitch) return chance (0.5) ? 0.49f : 0.5f;
            if (pick == 6 && id == ParameterIDs::angle) return 90.0f * (float) integer (0, 4);
            return uniform (range.start - 10.0f, range.end + 10.0f);
        }

        void fill (juce::AudioBuffer<float>& block, Input kind)
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                auto* samples = block.getWritePointer (channel);
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    switch (kind)
                    {
                        case Input::silence:   samples[i] = 0.0f; break;
                        case Input::noise:     samples[i] = uniform (-1.0f, 1.0f); break;
                        case Input::loudNoise: samples[i] = uniform (-8.0f, 8.0f); break;
                        case Input::sine:      samples[i] = std::sin (0.03f * (float) (i + phase)); break;
                        case Input::denormals: samples[i] = (chance (0.5) ? 1.0f : -1.0f) * FLT_MIN * uniform (0.0f, 0.5f); break;
                        case Input::dirty:
                        case Input::numKinds:
                        {
                            static const float specials[] = { notANumber, infinity, -infinity, FLT_MIN / 4.0f, -FLT_MIN / 8.0f };
                            samples[i] = chance (0.1) ? specials[integer (0, (int) std::size (specials) - 1)] : uniform (-1.0f, 1.0f);
                            break;
                        }
                    }
                }
            }
            phase += block.getNumSamples();
        }

        std::mt19937 random;
        int phase = 0;
    };

    struct Instance
    {
        Instance (int channels, double sampleRate, int preparedSize)
        {
            EXPECT_TRUE (HostSimulation::setChannels (processor, channels));
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (sampleRate, preparedSize);
        }

        ~Instance() { processor.setPlayHead (nullptr); }

        PlayHead playHead;
        TamselAudioProcessor processor;
    };

    // The first fault of one output block, or an empty string.
    std::string faultIn (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& twinOutput)
    {
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto x = output.getSample (channel, i);
                const auto where = " at channel " + std::to_string (channel) + ", sample " + std::to_string (i);
                if (! std::isfinite (x))
                    return "not finite" + where;
                if (std::abs (x) > 1.0f)
                    return "beyond full scale (" + std::to_string (x) + ")" + where;
                if (std::fpclassify (x) == FP_SUBNORMAL)
                    return "denormal" + where;
                if (x != twinOutput.getSample (channel, i))
                    return "differs from the twin with cleaned input (" + std::to_string (x) + " against "
                           + std::to_string (twinOutput.getSample (channel, i)) + ")" + where;
            }
        }
        return {};
    }
}

TEST (ProcessingSweep, ExtremeSetUpsGiveFiniteFullScaleOutputThatIgnoresBadSamples)
{
    constexpr int scenarios = 48, blocksPerScenario = 24;
    Sweep sweep (20240611);

    for (int scenario = 0; scenario < scenarios; ++scenario)
    {
        const auto channels = 1 + scenario % 2;
        const auto sampleRate = sweep.sampleRate();
        const auto prepared = sweep.preparedSize();
        SCOPED_TRACE ("scenario " + std::to_string (scenario) + ": " + std::to_string (channels) + " channel(s), "
                      + std::to_string (sampleRate) + " Hz, prepared for " + std::to_string (prepared));

        Instance dirty (channels, sampleRate, prepared), twin (channels, sampleRate, prepared);
        juce::MidiBuffer midi;

        for (int blockIndex = 0; blockIndex < blocksPerScenario; ++blockIndex)
        {
            for (int changes = sweep.chance (0.4) ? sweep.integer (1, 4) : 0; --changes >= 0;)
            {
                const auto& id = HostSimulation::parameterIDs()[sweep.integer (0, 9)];
                if (sweep.chance (0.5))
                {
                    const auto normalised = sweep.chance (0.3) ? (float) sweep.integer (0, 1) : sweep.uniform (0.0f, 1.0f);
                    HostSimulation::setNormalisedValue (dirty.processor, id, normalised);
                    HostSimulation::setNormalisedValue (twin.processor, id, normalised);
                }
                else
                {
                    const auto value = sweep.realValue (id, HostSimulation::parameter (dirty.processor, id).getNormalisableRange());
                    HostSimulation::setRealValue (dirty.processor, id, value);
                    HostSimulation::setRealValue (twin.processor, id, value);
                }
            }

            if (blockIndex == 0 || sweep.chance (0.25))
            {
                const auto hasPosition = ! sweep.chance (0.1);
                const auto tempo = sweep.tempo();
                const auto playing = sweep.chance (0.75);
                for (auto* playHead : { &dirty.playHead, &twin.playHead })
                {
                    playHead->hasPosition = hasPosition;
                    playHead->bpm = tempo;
                    playHead->playing = playing;
                }
            }

            const auto size = sweep.blockSize (prepared);
            const auto kind = (Input) sweep.integer (0, (int) Input::numKinds - 1);
            juce::AudioBuffer<float> block (channels, size), twinBlock (channels, size);
            sweep.fill (block, kind);
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < size; ++i)
                    twinBlock.setSample (channel, i, HostSimulation::cleaned (block.getSample (channel, i)));

            dirty.processor.processBlock (block, midi);
            twin.processor.processBlock (twinBlock, midi);

            const auto fault = faultIn (block, twinBlock);
            ASSERT_TRUE (fault.empty()) << "block " << blockIndex << " of " << size << " samples, input kind "
                                        << (int) kind << ": " << fault;
        }
    }
}

// A whole block of not-a-number samples in the middle of playing, the case a single bad sample
// would poison for good: the block after it sounds as if the bad block had been silence.
TEST (ProcessingSweep, BlockOfNotANumbersLeavesTheNextBlockAsAfterSilence)
{
    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channel(s)");
        Instance poisoned (channels, 48000.0, 256), clean (channels, 48000.0, 256);
        Sweep sweep (7);
        juce::MidiBuffer midi;

        for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
        {
            juce::AudioBuffer<float> block (channels, 256), cleanBlock (channels, 256);
            sweep.fill (cleanBlock, Input::sine);
            block.makeCopyOf (cleanBlock);
            if (blockIndex == 20)
            {
                for (int channel = 0; channel < channels; ++channel)
                    juce::FloatVectorOperations::fill (block.getWritePointer (channel), notANumber, 256);
                cleanBlock.clear();
            }

            poisoned.processor.processBlock (block, midi);
            clean.processor.processBlock (cleanBlock, midi);
            const auto fault = faultIn (block, cleanBlock);
            ASSERT_TRUE (fault.empty()) << "block " << blockIndex << ": " << fault;
        }
    }
}
