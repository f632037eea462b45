/*
 * Requires MotionEngine to produce the same bytes, and the same counter, length and tempo, as
 * ReferenceEngine, a plain per-channel, per-path statement of the processing. Per sample, the
 * reference restarts the cycle when the counter reaches the length, follows the host's tempo, and
 * works out the distance weight d and level gain g. For each channel it then runs the direct path
 * on the input and the reverb path on a reverberated copy 9 dB down, and blends the two by the
 * reverb share. The test feeds both 240 blocks with changing lengths, tempo and settings, and a
 * stop.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// The engine works out per sample what is the same for every channel and path, runs the filter
// sections itself and sizes its delay lines for the deepest delay only. This reference does
// everything per channel and path, with juce::dsp::IIR::Filter::processSample and ten-second
// lines, and the engine must give the same bits.
namespace
{
    struct ReferenceEngine
    {
        using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

        float sampleRate = 44100.0f, bpm = 120.0f, delayDepthSeconds = 0.1f;
        EngineSettings settings;
        int cyclePeriod = 44100, cycleCounter = 0;
        // Six pairs, indexed as base + side: direct fade-in 0, direct fade-out 2, reverb fade-in
        // 4, reverb fade-out 6, direct recede crossfade 8 and reverb recede crossfade 10.
        FadeRamp ramps[12];
        juce::Reverb reverb;
        juce::AudioBuffer<float> wet;
        // Pairs by side: direct distance 0, direct recede 2, reverb distance 4 and reverb recede
        // 6. Distance filters cut at 2400 Hz and recede filters at 7000 Hz.
        juce::dsp::IIR::Filter<float> filters[8];
        Line directLine, reverbLine;
        float beats[22];

        ReferenceEngine() { std::memcpy (beats, MotionEngine().divisionBeats, sizeof (beats)); }

        // Besides setting the new length, each restart resets every ramp and empties both lines,
        // so a cycle never hears the previous one's delayed signal.
        void restart()
        {
            const float length = settings.sync ? 60.0f / bpm * beats[settings.division] * sampleRate
                                               : settings.freeMs / 1000.0f * sampleRate;
            cyclePeriod = std::isfinite (length) ? (int) juce::jlimit (1.0f, 2147483520.0f, length) : 1;
            cycleCounter = 0;
            for (auto& ramp : ramps)
                ramp.reset();
            directLine.reset();
            reverbLine.reset();
        }

        void prepare (double rate, int blockSize, int numChannels)
        {
            sampleRate = (float) rate;
            restart();
            for (auto& ramp : ramps)
                ramp.sampleRate = sampleRate;

            reverb.setSampleRate (sampleRate);
            juce::Reverb::Parameters parameters;
            parameters.roomSize = 0.8f;
            parameters.damping = 0.1f;
            parameters.wetLevel = 1.0f;
            parameters.dryLevel = 0.0f;
            reverb.setParameters (parameters);

            const float cutoffs[] { 2400.0f, 2400.0f, 7000.0f, 7000.0f, 2400.0f, 2400.0f, 7000.0f, 7000.0f };
            // Cut-offs are capped at 0.45 × rate to stay below half the rate: at 8000 Hz the 7000
            // Hz filters drop to 3600 Hz.
            for (int i = 0; i < 8; ++i)
            {
                filters[i].reset();
                *filters[i].coefficients = *juce::dsp::IIR::Coefficients<float>::makeLowPass (
                    sampleRate, juce::jmin (cutoffs[i], 0.45f * sampleRate), 0.7f);
            }

            for (auto* line : { &directLine, &reverbLine })
            {
                line->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) numChannels });
                // Ten seconds matches the cap on the delay target D, so a line can hold any delay
                // asked of it.
                line->setMaximumDelayInSamples ((int) (sampleRate * 10.0f));
            }
            reverb.reset();
        }

        // Steps 1 to 9 of one path for channel j of the sample with counter c.
        float path (float x, int j, bool direct, float d, float g)
        {
            const int s = j % 2, c = cycleCounter, P = cyclePeriod;
            const bool approaching = c < (int) ((float) P * 0.5f);
            const int fadeIn = direct ? 0 : 4, fadeOut = direct ? 2 : 6, recedeFade = direct ? 8 : 10;
            const int recedeFilter = direct ? 2 : 6, distanceFilter = direct ? 0 : 4;

            x = x * g;
            if (approaching)
            {
                // The approaching half fades in from silence, and the receding half's ramps are
                // reset every sample so they start fresh in the next half.
                x = ramps[fadeIn + s].next (0.0f, x);
                for (int r : { 2, 3, 6, 7, 8, 9, 10, 11 })
                    ramps[r].reset();
            }
            else
            {
                // The fade-out starts (depth + 0.01) s before the wrap, using the depth stored by
                // the previous call to path (0.1 s before the first call). At pitch 100 that is
                // 0.06 × 44100 = 2646 samples before the end, and the engine must use the same
                // order to match.
                if ((float) c >= (float) P - (delayDepthSeconds + 0.01f) * sampleRate)
                    x = ramps[fadeOut + s].next (x, 0.0f);
                for (int r : { 0, 1, 4, 5 })
                    ramps[r].reset();
            }

            if (direct)
            {
                const float a = settings.angle;
                // The weight w is a triangle over the angle: 1 at 0, 180 and 360, and 0 at 90 and
                // 270. At 200 degrees, w = 1 − 20 / 90 ≈ 0.778.
                const float w = a < 90.0f ? 1.0f - a / 90.0f : a < 180.0f ? (a - 90.0f) / 90.0f
                              : a < 270.0f ? 1.0f - (a - 180.0f) / 90.0f : (a - 270.0f) / 90.0f;
                const int attenuatedApproaching = a < 90.0f || a >= 270.0f ? 1 : 0;
                // One side is attenuated per half, by a factor equal to 1 − w d. While approaching
                // it is side 1 for angles below 90 or from 270 and side 0 otherwise; while
                // receding it is the other side.
                if (s == (approaching ? attenuatedApproaching : 1 - attenuatedApproaching))
                    x = x * ((1.0f - w) + w * (1.0f - d));
            }

            if (! approaching)
                x = ramps[recedeFade + s].next (x, filters[recedeFilter + s].processSample (x));

            // d blends in the distance filter: fully at the cycle's ends and not at all at the
            // middle.
            const float o = filters[distanceFilter + s].processSample (x) * d + (1.0f - d) * x;
            delayDepthSeconds = (settings.pitch / 100.0f) * 0.05f;
            // D follows a raised cosine. At c = P/4 the phase is π and D = rate × depth, the
            // deepest delay; at c = 3P/4 it is 0, and the floor below raises it to 1.
            float D = sampleRate * delayDepthSeconds
                      * (1.0f - std::cos (((float) c / (float) P + 0.25f) * 6.2831855f)) * 0.5f;
            D = D < 1.0f ? 1.0f : std::min (D, 10.0f * sampleRate);

            auto& line = direct ? directLine : reverbLine;
            // The order is pop, then set the delay, then push, so each read uses the delay left by
            // the previous channel or sample; the engine must keep the same order.
            const float delayed = line.popSample (j);
            line.setDelay (D);
            line.pushSample (j, o);
            // Below pitch 0.5 the undelayed sample is returned, though the line is still fed; the
            // cases at 0.49 and 0.5 sit on either side.
            return settings.pitch / 100.0f < 0.005f ? o : delayed;
        }

        void process (juce::AudioBuffer<float>& buffer, float hostBpm, bool playing)
        {
            if (! playing)
                return restart();

            wet.makeCopyOf (buffer);
            // A mono block skips the reverberator, so its reverb path is the dry signal 9 dB down.
            if (buffer.getNumChannels() >= 2)
                reverb.processStereo (wet.getWritePointer (0), wet.getWritePointer (1), buffer.getNumSamples());
            wet.applyGain (juce::Decibels::decibelsToGain (-9.0f));
            const int tempoKey = (int) (hostBpm * 100.0f);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (cycleCounter >= cyclePeriod)
                    restart();
                // The host's tempo is taken only when its hundredths differ, and the new bpm
                // shapes the length only at the next restart.
                if ((int) (bpm * 100.0f) != tempoKey)
                    bpm = hostBpm;

                const float c = (float) cycleCounter, H = (float) cyclePeriod * 0.5f;
                // d runs from 1 to 0 over the first half and from 0 to 1 over the second; with P =
                // 44100, c = 11025 gives 0.5.
                const float d = cycleCounter < (int) H ? 1.0f - c / H : (c - H) / H;
                // The level drops by up to vol / 100 × 32 dB, scaled by d: vol 100 at a cycle's
                // start gives −32 dB.
                const float g = juce::Decibels::decibelsToGain (d * ((settings.vol / 100.0f) * -32.0f));

                for (int j = 0; j < buffer.getNumChannels(); ++j)
                {
                    const float a = path (buffer.getSample (j, i), j, true, d, g);
                    const float b = path (wet.getSample (j, i), j, false, d, g);
                    const float U = d * (settings.verb / 100.0f) * 0.5f;
                    buffer.setSample (j, i, (1.0f - U) * a + U * b);
                }
                ++cycleCounter;
            }
        }
    };

    struct LiteralCase
    {
        double sampleRate;
        int numChannels, blockSize;
        EngineSettings settings;
    };

    void PrintTo (const LiteralCase& c, std::ostream* out)
    {
        *out << c.sampleRate << " Hz, " << c.numChannels << " channel(s), blocks of " << c.blockSize
             << ", angle " << c.settings.angle << ", pitch " << c.settings.pitch;
    }

    EngineSettings makeSettings (float angle, float vol, float pitch, float verb, bool sync, int division, float freeMs)
    {
        return { angle, vol, pitch, verb, sync, division, freeMs };
    }

    class LiteralReading : public testing::TestWithParam<LiteralCase> {};

    TEST_P (LiteralReading, EngineGivesTheSameBits)
    {
        const auto& c = GetParam();
        MotionEngine engine;
        ReferenceEngine reference;
        engine.prepare (c.sampleRate, c.blockSize, c.numChannels);
        reference.prepare (c.sampleRate, c.blockSize, c.numChannels);

        auto applySettings = [&] (const EngineSettings& settings)
        {
            settings.applyTo (engine);
            reference.settings = settings;
        };
        applySettings (c.settings);

        juce::AudioBuffer<float> ours (c.numChannels, c.blockSize), theirs (c.numChannels, c.blockSize);
        int sampleIndex = 0;

        for (int blockIndex = 0; blockIndex < 240; ++blockIndex)
        {
            // Shorter blocks now and then, a tempo change, a parameter change and a stop.
            const int length = blockIndex % 7 == 3 ? c.blockSize / 2 + 1 : c.blockSize;
            const float tempo = blockIndex < 80 ? 120.0f : blockIndex < 160 ? 137.37f : 90.004f;
            // Blocks 200 to 204 are stopped; the tempo moves to 137.37 at block 80 and to 90.004
            // at block 160.
            const bool playing = blockIndex < 200 || blockIndex >= 205;

            if (blockIndex == 100)
            {
                auto changed = c.settings;
                // For example, pitch 0.49 becomes 10.245, which turns the delay on, and angle 300
                // becomes 315.
                changed.pitch = c.settings.pitch * 0.5f + 10.0f;
                changed.angle = c.settings.angle + 15.0f;
                applySettings (changed);
            }

            ours.setSize (c.numChannels, length, false, false, true);
            theirs.setSize (c.numChannels, length, false, false, true);
            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < length; ++i)
                    ours.setSample (channel, i, noiseAt (sampleIndex + i, channel));
            theirs.makeCopyOf (ours, true);
            sampleIndex += length;

            engine.process (ours, tempo, playing);
            reference.process (theirs, tempo, playing);

            for (int channel = 0; channel < c.numChannels; ++channel)
                ASSERT_EQ (std::memcmp (ours.getReadPointer (channel), theirs.getReadPointer (channel), sizeof (float) * (size_t) length), 0)
                    << "block " << blockIndex << ", channel " << channel;

            ASSERT_EQ (engine.cycleCounter, reference.cycleCounter) << "block " << blockIndex;
            ASSERT_EQ (engine.cyclePeriod, reference.cyclePeriod) << "block " << blockIndex;
            ASSERT_EQ (engine.bpm, reference.bpm) << "block " << blockIndex;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Settings, LiteralReading, testing::Values (
        LiteralCase { 44100.0, 2, 512, makeSettings (45.0f, 50.0f, 50.0f, 50.0f, true, 10, 1000.0f) },
        LiteralCase { 48000.0, 2, 480, makeSettings (200.0f, 100.0f, 100.0f, 100.0f, true, 0, 1000.0f) },
        LiteralCase { 96000.0, 2, 64, makeSettings (0.0f, 100.0f, 0.5f, 30.0f, true, 0, 1000.0f) },
        LiteralCase { 44100.0, 1, 256, makeSettings (120.0f, 70.0f, 0.49f, 80.0f, false, 0, 37.0f) },
        LiteralCase { 8000.0, 2, 100, makeSettings (300.0f, 100.0f, 100.0f, 100.0f, false, 0, 123.0f) }));
}
