#include "HostTestSupport.h"

#include <cmath>

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

namespace
{
    constexpr int cycleAt120 = 48000; // "1/2" (two beats) at 120 bpm and 48 kHz

    class Processing : public PreparedInstance
    {
    protected:
        // Level of a window of the given fraction of a cycle, centred on position (0 to 1) in cycle k.
        static double windowLevel (const std::vector<float>& channel, int cycleLength, int cycle, double position)
        {
            const auto window = cycleLength / 20;
            const auto centre = cycle * cycleLength + static_cast<int> (position * cycleLength);
            return levelDb (channel, centre - window / 2, window);
        }

        // Where the balance turns from the left to the right side: the starts of the windows at
        // which the right channel becomes the louder one.
        static std::vector<int> turnsToTheRight (const Channels& output, int window)
        {
            constexpr double margin = 0.05; // dB either way before a side counts as the louder one
            std::vector<int> turns;
            bool rightLouder = true;
            for (int start = 0; start + window <= static_cast<int> (output[0].size()); start += window)
            {
                const auto balance = levelDb (output[1], start, window) - levelDb (output[0], start, window);
                if (! rightLouder && balance > margin)
                {
                    turns.push_back (start);
                    rightLouder = true;
                }
                else if (rightLouder && balance < -margin)
                {
                    rightLouder = false;
                }
            }
            return turns;
        }
    };
}

TEST_F (Processing, WhilePlayingTheSourcePassesOncePerCycle)
{
    const auto input = noise (2, 3 * cycleAt120, 0.25f);
    const auto output = process (*instance, input, blockSize, { true, 120.0 });

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle + 1));

        // Each cycle starts from silence: empty delay lines and a fade-in from 0.
        EXPECT_EQ (output[0][static_cast<std::size_t> (cycle * cycleAt120)], 0.0f);
        EXPECT_EQ (output[1][static_cast<std::size_t> (cycle * cycleAt120)], 0.0f);

        // Far at both ends of the path, loudest as it passes (vol 50: up to 16 dB down).
        for (const auto& channel : output)
        {
            const auto middle = windowLevel (channel, cycleAt120, cycle, 0.5);
            EXPECT_GT (middle - windowLevel (channel, cycleAt120, cycle, 0.15), 6.0);
            EXPECT_GT (middle - windowLevel (channel, cycleAt120, cycle, 0.85), 6.0);
        }

        // At the default angle of 45° it comes in on the left and leaves on the right.
        const auto balanceEarly = windowLevel (output[1], cycleAt120, cycle, 0.2) - windowLevel (output[0], cycleAt120, cycle, 0.2);
        const auto balanceLate = windowLevel (output[1], cycleAt120, cycle, 0.8) - windowLevel (output[0], cycleAt120, cycle, 0.8);
        EXPECT_LT (balanceEarly, -1.0);
        EXPECT_GT (balanceLate, 1.0);
    }
}

TEST_F (Processing, CycleLengthFollowsTheTempoAndDivision)
{
    // verb 0 keeps the unpanned reverberant share out of the balance.
    setParameter (*instance, vst3IdFor ("verb"), 0.0);

    const struct
    {
        double tempo;
        double divisionNormalized;
        int cycleLength;
    } cases[] {
        { 90.0, 16.0 / 21.0, 64000 },  // "1/2": two beats of 2/3 s
        { 120.0, 13.0 / 21.0, 24000 }, // "1/4": one beat
        { 100.0, 18.0 / 21.0, 115200 }, // "1 BAR": four beats of 0.6 s
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tempo " + std::to_string (c.tempo) + ", cycle " + std::to_string (c.cycleLength));
        setParameter (*instance, vst3IdFor ("speedBpm"), c.divisionNormalized);

        const auto window = 240;
        const auto output = process (*instance, sine (2, 5 * c.cycleLength, 1000.0, sampleRate, 0.25f), blockSize, { true, c.tempo });
        const auto turns = turnsToTheRight (output, window);

        // The new length governs from the next cycle on; measure between later turns only.
        ASSERT_GE (turns.size(), 4u);
        for (std::size_t i = 2; i < turns.size(); ++i)
            EXPECT_NEAR (turns[i] - turns[i - 1], c.cycleLength, 2 * window);
    }
}

TEST_F (Processing, WhileStoppedOnlyTheInputAndOutputStagesApply)
{
    const struct
    {
        int channels;
        float inputDb, mix, outputDb;
        bool withContext;
    } cases[] {
        { 2, 0.0f, 100.0f, 0.0f, true },
        { 2, 6.0f, 50.0f, -3.0f, true },
        { 2, -12.0f, 0.0f, 12.0f, true },
        { 2, 0.0f, 100.0f, 0.0f, false }, // no process context at all: not playing
        { 1, 3.5f, 25.0f, -6.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channels " + std::to_string (c.channels) + ", input " + std::to_string (c.inputDb)
                      + " dB, mix " + std::to_string (c.mix) + ", output " + std::to_string (c.outputDb)
                      + (c.withContext ? " dB" : " dB, no context"));

        auto fresh = makeInstance();
        ASSERT_NE (fresh, nullptr);
        ASSERT_TRUE (fresh->setLayout (c.channels, c.channels));
        ASSERT_TRUE (fresh->prepare (sampleRate, blockSize));

        setParameter (*fresh, vst3IdFor ("input"), (c.inputDb + 12.0) / 24.0);
        setParameter (*fresh, vst3IdFor ("mix"), c.mix / 100.0);
        setParameter (*fresh, vst3IdFor ("output"), (c.outputDb + 12.0) / 24.0);

        // Up to 1.5 before the input gain, so that both clippers have work to do.
        const auto input = sine (c.channels, 4096, 441.0, sampleRate, 1.5f);
        host::Transport stopped { false, 120.0 };
        stopped.hasContext = c.withContext;
        const auto output = process (*fresh, input, blockSize, stopped);

        const auto m = c.mix / 100.0f;
        for (int channel = 0; channel < c.channels; ++channel)
        {
            for (std::size_t i = 0; i < input[0].size(); ++i)
            {
                const auto staged = softClip (gainFromDecibels (c.inputDb) * input[static_cast<std::size_t> (channel)][i]);
                const auto expected = softClip (gainFromDecibels (c.outputDb) * ((1.0f - m) * staged + m * staged));
                ASSERT_NEAR (output[static_cast<std::size_t> (channel)][i], expected, 1e-6f) << "at sample " << i;
            }
        }
    }
}

TEST_F (Processing, BypassPassesTheInputAndHoldsTheCycle)
{
    // Two instances see the same playing audio; one of them is bypassed in between for longer
    // than a cycle. The cycle stands still meanwhile, so afterwards both sound the same.
    auto reference = makeInstance();
    ASSERT_NE (reference, nullptr);
    ASSERT_TRUE (reference->setLayout (2, 2));
    ASSERT_TRUE (reference->prepare (sampleRate, blockSize));

    const host::Transport playing { true, 120.0 };
    const auto before = noise (2, 28 * blockSize, 0.5f, 7);
    const auto during = sine (2, 120 * blockSize, 330.0, sampleRate, 0.5f);
    const auto after = noise (2, 80 * blockSize, 0.5f, 11);

    process (*instance, before, blockSize, playing);
    process (*reference, before, blockSize, playing);

    const auto bypassed = process (*instance, during, blockSize, playing, [] (int block, int, host::ParameterChanges& changes, host::Transport&)
                                   { if (block == 0) changes.add (bypassId, 0, 1.0); });
    EXPECT_EQ (bypassed, during) << "bypass must hand the input on unchanged";

    const auto resumed = process (*instance, after, blockSize, playing, [] (int block, int, host::ParameterChanges& changes, host::Transport&)
                                  { if (block == 0) changes.add (bypassId, 0, 0.0); });
    const auto uninterrupted = process (*reference, after, blockSize, playing);

    EXPECT_EQ (resumed, uninterrupted) << "after the bypass the cycle must go on from where it stood";
    EXPECT_NE (resumed, after);
}

TEST_F (Processing, AutomationInsideABlockReachesTheEngine)
{
    // Mix goes to 0 by points in the middle of block 40; the framework applies a block's last
    // value before the block, so from block 40 on the output is the dry path alone.
    const auto automatedBlock = 40;
    const auto input = noise (2, 60 * blockSize, 0.5f, 3);
    const auto output = process (*instance, input, blockSize, { true, 120.0 },
                                 [&] (int block, int, host::ParameterChanges& changes, host::Transport&)
                                 {
                                     if (block == automatedBlock)
                                     {
                                         changes.add (vst3IdFor ("mix"), 100, 0.5);
                                         changes.add (vst3IdFor ("mix"), blockSize / 2, 0.0);
                                     }
                                 });

    const auto dry = [&] (std::size_t channel, std::size_t i) { return softClip (softClip (input[channel][i])); };

    int differingBefore = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t> (automatedBlock * blockSize); ++i)
        differingBefore += output[0][i] != dry (0, i) ? 1 : 0;
    EXPECT_GT (differingBefore, automatedBlock * blockSize / 2) << "while the mix is 100 the engine's sound comes out";

    for (std::size_t channel = 0; channel < 2; ++channel)
        for (auto i = static_cast<std::size_t> (automatedBlock * blockSize); i < input[0].size(); ++i)
            ASSERT_NEAR (output[channel][i], dry (channel, i), 1e-6f) << "channel " << channel << ", sample " << i;
}

TEST_F (Processing, AngleAutomationMovesTheStereoImage)
{
    // At 90° the line of travel crosses the stereo field head-on and neither side is attenuated;
    // at 0° the right side is attenuated while the source approaches.
    const auto input = sine (2, 16 * blockSize, 1000.0, sampleRate, 0.25f);
    setParameter (*instance, vst3IdFor ("verb"), 0.0);
    setParameter (*instance, vst3IdFor ("angle"), 0.0);

    const auto atZero = process (*instance, input, blockSize, { true, 120.0 });
    const auto atNinety = process (*instance, input, blockSize, { true, 120.0 }, [] (int block, int, host::ParameterChanges& changes, host::Transport&)
                                   { if (block == 0) changes.add (vst3IdFor ("angle"), 256, 0.25); });

    // Measured after the delay lines have let the earlier sound through.
    const auto start = 8 * blockSize;
    const auto length = 8 * blockSize;
    EXPECT_LT (levelDb (atZero[1], start, length) - levelDb (atZero[0], start, length), -1.0);
    EXPECT_NEAR (levelDb (atNinety[1], start, length) - levelDb (atNinety[0], start, length), 0.0, 0.01);
}
