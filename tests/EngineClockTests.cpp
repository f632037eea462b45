/*
 * Checks MotionEngine's cycle clock: the state of a new engine, and how restartCycle turns tempo
 * and a division, or a free time in milliseconds, into a cycle length in whole samples. It also
 * checks how process follows the host's tempo and transport, and how many steps a FadeRamp takes.
 * Engines are set up with prepareEngine and fed with play and noiseAt from the support header.
 * cycleCounter is 0 right after a restart and counts the samples of the current cycle, so after
 * any processed sample it lies between 1 and cyclePeriod.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Indices into divisionBeats. At 120 bpm and 44100 Hz a beat is 22050 samples, so the half
    // gives 44100 (2 beats), the quarter 22050 (1 beat) and eight bars 16 × 44100 (32 beats).
    constexpr int divisionHalf = 16, divisionQuarter = 13, divisionSixtyFourthTriplet = 0, divisionEightBars = 21;

    TEST (EngineClock, NewEngineRunsOneSecondCyclesAt44100)
    {
        MotionEngine engine;
        EXPECT_EQ (engine.sampleRate, 44100.0f);
        EXPECT_EQ (engine.cyclePeriod, 44100);
        EXPECT_EQ (engine.cycleCounter, 0);
        // The shortest division's beat count. At 120 bpm and 44100 Hz it gives 0.5 × 0.041666668 ×
        // 44100 = 918.75, cut to 918 samples.
        EXPECT_EQ (engine.divisionBeats[divisionSixtyFourthTriplet], 0.041666668f);

        engine.restartCycle();
        EXPECT_EQ (engine.cyclePeriod, 44100);
    }

    struct CycleLengthCase
    {
        double sampleRate;
        bool sync;
        int division;
        float bpm;
        float freeMs;
        int expected;
    };

    void PrintTo (const CycleLengthCase& c, std::ostream* out)
    {
        *out << c.sampleRate << " Hz, " << (c.sync ? "division " : "free ") << (c.sync ? (double) c.division : (double) c.freeMs)
             << ", " << c.bpm << " bpm";
    }

    class CycleLength : public testing::TestWithParam<CycleLengthCase> {};

    TEST_P (CycleLength, RestartWorksOutTheLengthInWholeSamples)
    {
        const auto& c = GetParam();
        MotionEngine engine;
        engine.prepare (c.sampleRate, 512, 2);
        engine.speedSync = c.sync;
        engine.divisionIndex = c.division;
        engine.speedFreeMs = c.freeMs;
        engine.bpm = c.bpm;

        // Expected lengths follow 60 / bpm × beats × rate when synced and freeMs / 1000 × rate
        // otherwise, truncated. For example, 90 bpm at index 12 gives 29400 × 2/3 = 19600, and
        // 96000 Hz at index 0 and 200 bpm gives 0.3 × 0.041666668 × 96000 = 1200.
        engine.restartCycle();

        // A length that is not finite, such as 60 / 0, becomes 1, and others are clamped to
        // 1..2147483520, the largest float below 2^31. 1.0e-6 bpm and 1.0e12 ms hit the top,
        // negative bpm and 0 ms hit the bottom, and 1.0e5 bpm gives 52.92, cut to 52.
        EXPECT_EQ (engine.cyclePeriod, c.expected);
        EXPECT_EQ (engine.cycleCounter, 0);
    }

    INSTANTIATE_TEST_SUITE_P (DivisionsAndFreeTimes, CycleLength, testing::Values (
        CycleLengthCase { 44100.0, true, divisionHalf, 120.0f, 0.0f, 44100 },
        CycleLengthCase { 44100.0, true, divisionSixtyFourthTriplet, 120.0f, 0.0f, 918 },   // 918.75
        CycleLengthCase { 44100.0, true, divisionQuarter, 120.0f, 0.0f, 22050 },
        CycleLengthCase { 44100.0, true, divisionEightBars, 120.0f, 0.0f, 16 * 44100 },
        CycleLengthCase { 44100.0, true, 12, 90.0f, 0.0f, 19600 },                          // "1/4 T"
        CycleLengthCase { 96000.0, true, divisionSixtyFourthTriplet, 200.0f, 0.0f, 1200 },
        CycleLengthCase { 44100.0, false, 0, 120.0f, 1000.0f, 44100 },
        CycleLengthCase { 44100.0, false, 0, 120.0f, 200.0f, 8820 },
        CycleLengthCase { 44100.0, false, 0, 120.0f, 10000.0f, 441000 },
        CycleLengthCase { 48000.0, false, 0, 120.0f, 200.0f, 9600 },
        CycleLengthCase { 48000.0, false, 0, 120.0f, 10000.0f, 480000 }));

    // No tempo may stop the clock (a length below 1) or overflow the counter.
    INSTANTIATE_TEST_SUITE_P (KeptWithinOneSampleAndTheCounterRange, CycleLength, testing::Values (
        CycleLengthCase { 44100.0, true, divisionHalf, 0.0f, 0.0f, 1 },
        CycleLengthCase { 44100.0, true, divisionHalf, -120.0f, 0.0f, 1 },
        CycleLengthCase { 44100.0, true, divisionHalf, notANumber, 0.0f, 1 },
        CycleLengthCase { 44100.0, true, divisionHalf, infinity, 0.0f, 1 },
        CycleLengthCase { 44100.0, true, divisionHalf, 1.0e-6f, 0.0f, 2147483520 },
        CycleLengthCase { 44100.0, true, divisionHalf, 1.0e5f, 0.0f, 52 },
        CycleLengthCase { 44100.0, false, 0, 120.0f, 0.0f, 1 },
        CycleLengthCase { 44100.0, false, 0, 120.0f, 1.0e12f, 2147483520 }));

    TEST (EngineClock, DegenerateHostTemposKeepTheClockRunning)
    {
        // The tiny tempo gives a finite but huge length that is clamped to the top; 0, negative
        // and NaN give the 1-sample floor.
        for (float hostBpm : { 0.0f, -60.0f, notANumber, 1.0e-30f })
        {
            SCOPED_TRACE (hostBpm);
            MotionEngine engine;
            EngineSettings settings;
            settings.division = divisionSixtyFourthTriplet;
            prepareEngine (engine, 44100.0, 2, settings);
            juce::AudioBuffer<float> block (2, 256);

            // The first cycle (918 samples) ends in the fourth block; the next takes the host's tempo.
            for (int n = 0; n < 8; ++n)
            {
                block.clear();
                engine.process (block, hostBpm, true);
                EXPECT_GE (engine.cyclePeriod, 1);
                EXPECT_GE (engine.cycleCounter, 1);
                EXPECT_LE (engine.cycleCounter, engine.cyclePeriod);
            }
        }
    }

    TEST (EngineClock, RampTakesItsStepsThenHoldsTheTarget)
    {
        struct Case { float sampleRate; int steps; };

        // A ramp takes sampleRate / 100 steps, truncated, so 22050 Hz gives 220 rather than 220.5.
        for (const auto c : { Case { 44100.0f, 441 }, Case { 48000.0f, 480 }, Case { 22050.0f, 220 }, Case { 96000.0f, 960 } })
        {
            SCOPED_TRACE (c.sampleRate);
            FadeRamp ramp;
            ramp.sampleRate = c.sampleRate;

            // The ramp's position advances once per call whatever endpoints are passed. Step k
            // returns from + (to − from) × k / steps, so step 0 gives the start value.
            EXPECT_EQ (ramp.next (0.8f, -0.4f), 0.8f);

            for (int k = 1; k < c.steps - 1; ++k)
                ramp.next (0.8f, -0.4f);

            const float lastStep = (float) (c.steps - 1) / (float) c.steps;
            // With 441 steps, the call before the last returns 440 / 441, about 0.99773, and the
            // ramp is not yet done.
            EXPECT_NEAR (ramp.next (0.0f, 1.0f), lastStep, 1.0e-6f);
            EXPECT_FALSE (ramp.done);

            EXPECT_EQ (ramp.next (0.0f, 1.0f), 1.0f);
            EXPECT_TRUE (ramp.done);
            // Once done, the target comes back unchanged, even for new endpoints, until reset
            // starts over at step 0.
            EXPECT_EQ (ramp.next (0.3f, 0.7f), 0.7f);

            ramp.reset();
            EXPECT_EQ (ramp.next (0.0f, 1.0f), 0.0f);
        }
    }

    TEST (EngineClock, StoppedHostLeavesBlockAndTempoAndHoldsTheCycleAtItsStart)
    {
        MotionEngine engine;
        prepareEngine (engine, 44100.0, 2, {});
        play (engine, 2, 3000, noiseAt, [] (int, int, const juce::AudioBuffer<float>&, int) {});
        ASSERT_GT (engine.cycleCounter, 0);

        juce::AudioBuffer<float> block (2, 300), original (2, 300);

        for (int n = 0; n < 3; ++n)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 300; ++i)
                    original.setSample (channel, i, noiseAt (i + 300 * n, channel));

            block.makeCopyOf (original);
            // The 90 bpm tempo is never taken while stopped: the engine keeps 120, leaves the
            // samples bit for bit and holds the counter at 0.
            engine.process (block, 90.0f, false);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 300; ++i)
                    ASSERT_EQ (block.getSample (channel, i), original.getSample (channel, i));

            EXPECT_EQ (engine.cycleCounter, 0);
            EXPECT_EQ (engine.bpm, 120.0f);
        }
    }

    TEST (EngineClock, TempoFollowsTheHostOnlyWhenTheWholeHundredthsDiffer)
    {
        struct Case { float hostBpm; float expected; };

        // The tempo changes only when the host's tempo × 100, truncated, differs from the current
        // one's. 12000.4 and 12000.99 both truncate to 12000 and keep 120. 12001 and 11999.9
        // (which truncates to 11999) differ, and then the host's exact value is taken.
        for (const auto c : { Case { 120.004f, 120.0f }, Case { 120.0099f, 120.0f },
                              Case { 120.01f, 120.01f }, Case { 119.999f, 119.999f } })
        {
            SCOPED_TRACE (c.hostBpm);
            MotionEngine engine;
            prepareEngine (engine, 44100.0, 2, {});
            juce::AudioBuffer<float> block (2, 64);
            block.clear();

            engine.process (block, c.hostBpm, true);
            EXPECT_EQ (engine.bpm, c.expected);
        }
    }

    TEST (EngineClock, TempoChangeTakesEffectAtTheNextWrap)
    {
        MotionEngine engine;
        EngineSettings settings;
        settings.division = divisionSixtyFourthTriplet;
        prepareEngine (engine, 44100.0, 2, settings);
        ASSERT_EQ (engine.cyclePeriod, 918);

        play (engine, 2, 300, noiseAt, [] (int, int, const juce::AudioBuffer<float>&, int) {}, 100, 120.0f);

        std::vector<int> wrapsAt;
        // Counter 0 marks a cycle's first sample. Counting the 300 samples already played, wraps
        // fall at 918 and 918 + 1837; the next would come after the 2765 samples played here, so
        // exactly two are seen.
        play (engine, 2, 918 + 1837 + 10, noiseAt, [&] (int n, int counter, const juce::AudioBuffer<float>&, int)
        {
            if (counter == 0)
                wrapsAt.push_back (300 + n);
        }, 100, 60.0f);

        EXPECT_EQ (engine.bpm, 60.0f);
        ASSERT_EQ (wrapsAt.size(), 2u);
        EXPECT_EQ (wrapsAt[0], 918);          // the current cycle keeps its length
        EXPECT_EQ (wrapsAt[1], 918 + 1837);   // the next one has the new tempo's: 1837.5 samples
    }

    TEST (EngineClock, PrepareStartsAFreshCycleFromTheFieldsAsTheyStand)
    {
        MotionEngine engine;
        prepareEngine (engine, 44100.0, 2, oneSecondCycles());
        play (engine, 2, 20000, noiseAt, [] (int, int, const juce::AudioBuffer<float>&, int) {});

        // Preparing again recomputes the length from the one-second settings at the new rate,
        // giving 48000, and drops the 20000 samples of progress.
        engine.prepare (48000.0, 512, 2);

        EXPECT_EQ (engine.cycleCounter, 0);
        EXPECT_EQ (engine.cyclePeriod, 48000);
    }

    // Every multiple of the common rates: finite output, and the clock wraps every cycle length.
    TEST (EngineClock, RunsAtOneToEightTimesTheCommonRates)
    {
        for (double baseRate : { 44100.0, 48000.0 })
        {
            for (int multiple = 1; multiple <= 8; ++multiple)
            {
                const double sampleRate = baseRate * multiple;
                SCOPED_TRACE (sampleRate);

                MotionEngine engine;
                EngineSettings settings;
                settings.division = divisionSixtyFourthTriplet;
                settings.pitch = 100.0f;
                prepareEngine (engine, sampleRate, 2, settings);

                // "1/64 T" at 120 bpm: 918.75 samples at 44100 Hz, 1000 at 48000 Hz.
                const int expectedPeriod = baseRate == 48000.0 ? 1000 * multiple : (int) std::floor (918.75 * multiple);
                EXPECT_EQ (engine.cyclePeriod, expectedPeriod);

                const int numSamples = 3 * expectedPeriod + 100;
                bool allFinite = true;
                play (engine, 2, numSamples, noiseAt, [&] (int, int, const juce::AudioBuffer<float>& block, int i)
                {
                    allFinite = allFinite && std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i));
                }, 512);

                EXPECT_TRUE (allFinite);
                EXPECT_EQ (engine.cyclePeriod, expectedPeriod);
                // A wrap resets the counter before the sample is counted, so after N samples it is
                // (N − 1) mod P + 1. Here 3P + 100 samples leave 100.
                EXPECT_EQ (engine.cycleCounter, (numSamples - 1) % expectedPeriod + 1);
            }
        }
    }
}
