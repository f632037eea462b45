#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int period = 44100;                  // one-second cycles at 44100 Hz
    constexpr int quarterCycle = period / 4;       // distance weight 0.5, approaching
    constexpr int threeQuarterCycle = 3 * period / 4; // distance weight 0.5, receding
    constexpr float reverbPathGain = 0.35481337f;  // -9 dB

    float constantOne (int, int) { return 1.0f; }

    // Output samples at chosen counters of the first cycle, per channel.
    struct Captured
    {
        std::vector<int> counters;
        std::vector<std::vector<float>> values; // [channel][index into counters]
    };

    Captured captureAt (MotionEngine& engine, int numChannels, std::vector<int> counters, const SignalFunction& signal)
    {
        Captured captured { counters, std::vector<std::vector<float>> ((size_t) numChannels, std::vector<float> (counters.size())) };
        const int last = *std::max_element (counters.begin(), counters.end());

        play (engine, numChannels, last + 1, signal, [&] (int, int counter, const juce::AudioBuffer<float>& block, int i)
        {
            for (size_t k = 0; k < captured.counters.size(); ++k)
                if (captured.counters[k] == counter)
                    for (int channel = 0; channel < numChannels; ++channel)
                        captured.values[(size_t) channel][k] = block.getSample (channel, i);
        });

        return captured;
    }

    // On a constant input, with level, reverb and pitch bend off, the output is the pan factor:
    // 1 - w d on the side the law attenuates in that half, 1 on the other.
    struct PanCase
    {
        float angle;
        float weight;
        int sideAttenuatedApproaching; // -1: neither
        int sideAttenuatedReceding;
    };

    void PrintTo (const PanCase& c, std::ostream* out) { *out << "angle " << c.angle; }

    class PanLaw : public testing::TestWithParam<PanCase> {};

    TEST_P (PanLaw, AttenuatesOneSidePerHalfByTheWeightTimesTheDistance)
    {
        const auto& c = GetParam();

        for (int numChannels : { 2, 1 })
        {
            SCOPED_TRACE (numChannels == 2 ? "stereo" : "mono: side 0 only");
            EngineSettings settings = oneSecondCycles();
            settings.angle = c.angle;
            settings.vol = 0.0f;
            settings.verb = 0.0f;
            settings.pitch = 0.0f;

            MotionEngine engine;
            prepareEngine (engine, sampleRate, numChannels, settings);
            const auto captured = captureAt (engine, numChannels, { quarterCycle, threeQuarterCycle }, constantOne);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const float approaching = channel == c.sideAttenuatedApproaching ? 1.0f - c.weight * 0.5f : 1.0f;
                const float receding = channel == c.sideAttenuatedReceding ? 1.0f - c.weight * 0.5f : 1.0f;
                EXPECT_NEAR (captured.values[(size_t) channel][0], approaching, 2.0e-3f) << "channel " << channel;
                EXPECT_NEAR (captured.values[(size_t) channel][1], receding, 2.0e-3f) << "channel " << channel;
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (Angles, PanLaw, testing::Values (
        PanCase { 0.0f, 1.0f, 1, 0 },
        PanCase { 90.0f, 0.0f, -1, -1 },
        PanCase { 200.0f, 0.7777778f, 0, 1 },
        PanCase { 270.0f, 0.0f, -1, -1 },
        PanCase { 360.0f, 1.0f, 1, 0 }));

    // The delay lines are empty after every wrap and a fade-in starts at exactly 0.
    TEST (EngineSound, FirstSampleOfEveryCycleIsSilentWithPitchBend)
    {
        for (float pitch : { 0.5f, 50.0f, 100.0f })
        {
            SCOPED_TRACE (pitch);
            EngineSettings settings;
            settings.division = 0; // "1/64 T": 918 samples
            settings.pitch = pitch;

            MotionEngine engine;
            prepareEngine (engine, sampleRate, 2, settings);

            int cycleStarts = 0;
            play (engine, 2, 5 * 918 + 1, noiseAt, [&] (int, int counter, const juce::AudioBuffer<float>& block, int i)
            {
                if (counter != 0)
                    return;

                ++cycleStarts;
                EXPECT_EQ (block.getSample (0, i), 0.0f);
                EXPECT_EQ (block.getSample (1, i), 0.0f);
            }, 100);

            EXPECT_EQ (cycleStarts, 6);
        }
    }

    // At the middle of a cycle of even length the distance is 0: unit level, no pan, no distance
    // filter, no reverb share: the direct path alone.
    TEST (EngineSound, MiddleOfAnEvenCycleIsTheDirectPathAlone)
    {
        const int middle = period / 2;

        EngineSettings undelayed = oneSecondCycles();
        undelayed.vol = 100.0f;
        undelayed.verb = 100.0f;
        undelayed.pitch = 0.0f;

        MotionEngine engine;
        prepareEngine (engine, sampleRate, 2, undelayed);
        const auto captured = captureAt (engine, 2, { middle }, noiseAt);
        EXPECT_EQ (captured.values[0][0], noiseAt (middle, 0));
        EXPECT_EQ (captured.values[1][0], noiseAt (middle, 1));

        // Delayed: whatever the reverberant share, the same sample.
        std::vector<Captured> byVerb;

        for (float verb : { 0.0f, 100.0f })
        {
            EngineSettings delayed = oneSecondCycles();
            delayed.verb = verb;
            MotionEngine other;
            prepareEngine (other, sampleRate, 2, delayed);
            byVerb.push_back (captureAt (other, 2, { middle - 1, middle }, noiseAt));
        }

        for (size_t channel = 0; channel < 2; ++channel)
        {
            EXPECT_NE (byVerb[0].values[channel][0], byVerb[1].values[channel][0]);
            EXPECT_EQ (byVerb[0].values[channel][1], byVerb[1].values[channel][1]);
        }
    }

    // A mono block: no reverberator, the reverb path is the block's own sample 9 dB down, unpanned,
    // blended in by the share U = d × verb / 100 × 0.5 (0.25 here).
    TEST (EngineSound, MonoReverbPathIsTheOwnSignalNineDecibelsDownAndUnpanned)
    {
        EngineSettings settings = oneSecondCycles();
        settings.angle = 0.0f; // side 0 attenuated while receding
        settings.vol = 0.0f;
        settings.pitch = 0.0f;
        settings.verb = 100.0f;

        MotionEngine engine;
        prepareEngine (engine, sampleRate, 1, settings);
        const auto captured = captureAt (engine, 1, { quarterCycle, threeQuarterCycle }, constantOne);

        EXPECT_NEAR (captured.values[0][0], 0.75f * 1.0f + 0.25f * reverbPathGain, 2.0e-3f);
        EXPECT_NEAR (captured.values[0][1], 0.75f * 0.5f + 0.25f * reverbPathGain, 2.0e-3f);
    }

    // The delay target D for a counter, worked out in double precision.
    double delayTarget (double rate, int counter, int cyclePeriod, double depthSeconds)
    {
        const double phase = ((double) counter / cyclePeriod + 0.25) * juce::MathConstants<double>::twoPi;
        return std::max (1.0, rate * depthSeconds * (1.0 - std::cos (phase)) * 0.5);
    }

    // What a linear-interpolating line with delay D returns at sample n for a unit impulse pushed at m.
    double impulseSeenAt (int n, int m, double delay)
    {
        const int whole = (int) std::floor (delay);
        const double fraction = delay - whole;
        return (n - whole == m ? 1.0 - fraction : 0.0) + (n - whole - 1 == m ? fraction : 0.0);
    }

    // One-second cycles for following an impulse through the direct line: unpanned (angle 90),
    // unit level (vol 0), no reverb share (verb 0) and the delay's whole depth, 0.05 s (pitch 100).
    EngineSettings directPathAtFullDepth()
    {
        EngineSettings settings = oneSecondCycles();
        settings.angle = 90.0f;
        settings.vol = 0.0f;
        settings.verb = 0.0f;
        settings.pitch = 100.0f;
        return settings;
    }

    const double delayTestRates[] { 44100.0, 96000.0, 352800.0 };

    // A unit impulse at sample `at` on every channel, silence elsewhere.
    SignalFunction impulseAt (int at)
    {
        return [at] (int n, int) { return n == at ? 1.0f : 0.0f; };
    }

    // An impulse at the middle of a cycle enters the direct line unchanged (d = 0) and comes out
    // where the delay target says. Pop before set: channel 0 reads at the delay set at the previous
    // sample, channel 1 at the one channel 0 has just set.
    TEST (EngineSound, DelayedImpulseArrivesWhereTheDelayTargetSays)
    {
        for (double rate : delayTestRates)
        {
            SCOPED_TRACE (rate);
            const int cyclePeriod = (int) rate;
            const int middle = cyclePeriod / 2;
            const int end = middle + (int) (0.05 * rate) + 4;

            MotionEngine engine;
            prepareEngine (engine, rate, 2, directPathAtFullDepth());
            ASSERT_EQ (engine.cyclePeriod, cyclePeriod);

            float peak = 0.0f;
            int mismatches = 0;

            play (engine, 2, end, impulseAt (middle),
                  [&] (int n, int, const juce::AudioBuffer<float>& block, int i)
            {
                if (n <= middle)
                    return;

                const double expectedLeft = impulseSeenAt (n, middle, delayTarget (rate, n - 1, cyclePeriod, 0.05));
                const double expectedRight = impulseSeenAt (n, middle, delayTarget (rate, n, cyclePeriod, 0.05));

                if (std::abs (block.getSample (0, i) - expectedLeft) > 0.02 || std::abs (block.getSample (1, i) - expectedRight) > 0.02)
                    ++mismatches;

                peak = std::max (peak, block.getSample (0, i));
            }, 512);

            EXPECT_EQ (mismatches, 0);
            EXPECT_GT (peak, 0.45f);
        }
    }

    // A quarter of the way through a cycle the delay is deepest, the whole depth: pitch 100 asks
    // for 0.05 s there, and the line must hold it.
    TEST (EngineSound, DeepestDelayIsTheWholeDepth)
    {
        for (double rate : delayTestRates)
        {
            SCOPED_TRACE (rate);
            const int cyclePeriod = (int) rate;
            const int deepest = cyclePeriod / 4;
            const int pushedAt = deepest - (int) (0.05 * rate);

            MotionEngine engine;
            prepareEngine (engine, rate, 2, directPathAtFullDepth());

            float peak = 0.0f;
            int peakAt = -1;

            play (engine, 2, deepest + (int) (0.01 * rate), impulseAt (pushedAt),
                  [&] (int n, int, const juce::AudioBuffer<float>& block, int i)
            {
                if (n > pushedAt && block.getSample (0, i) > peak)
                {
                    peak = block.getSample (0, i);
                    peakAt = n;
                }
            }, 512);

            EXPECT_NEAR (peakAt, deepest, 2);
        }
    }

    // Cut-offs stay below half the sample rate, so the filters stay stable at low rates.
    TEST (EngineSound, LowSampleRatesGiveFiniteOutput)
    {
        for (double rate : { 8000.0, 11025.0, 14000.0, 15555.0 })
        {
            SCOPED_TRACE (rate);
            EngineSettings settings = oneSecondCycles();
            settings.vol = 100.0f;
            settings.pitch = 100.0f;
            settings.verb = 100.0f;

            MotionEngine engine;
            prepareEngine (engine, rate, 2, settings);

            bool allFinite = true;
            play (engine, 2, (int) rate * 3, noiseAt, [&] (int, int, const juce::AudioBuffer<float>& block, int i)
            {
                allFinite = allFinite && std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i));
            }, 256);

            EXPECT_TRUE (allFinite);
        }
    }

    // The processor keeps such input away; the engine only has to survive it.
    TEST (EngineSound, NotANumberInputDoesNotStopTheClock)
    {
        MotionEngine engine;
        prepareEngine (engine, sampleRate, 2, {});

        play (engine, 2, 5120, [] (int n, int channel)
        {
            return n % 97 == 0 && channel == 0 ? std::numeric_limits<float>::quiet_NaN() : noiseAt (n, channel);
        }, [] (int, int, const juce::AudioBuffer<float>&, int) {}, 512);

        EXPECT_EQ (engine.cycleCounter, 5120);
    }
}
