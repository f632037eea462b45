// After prepareToPlay, the audio thread must not touch the heap: an allocation can take a lock
// inside the allocator and wait for another thread, and the host's buffer runs dry meanwhile.
// Every parameter combination that takes another path through the engine and the frame is played
// here with blocks up to the prepared size, with cycle wraps inside blocks and the transport
// starting and stopping, and every allocation and release on this thread is counted (run with
// TAMSEL_TRACE_ALLOCATIONS=1 to see where one comes from).

#include "tests/realtime/AllocationCounter.h"
#include "tests/stress/HostSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int preparedSize = 512;
    constexpr int samplesPerCombination = 14000;
    const int blockSizes[] = { preparedSize, 1, 0, 77, preparedSize - 1, 480, 64, preparedSize, 333 };

    // The cycle length's sources: a tempo division at a tempo, or a free time.
    struct Speed
    {
        const char* name;
        bool sync;
        float division, freeMs;
        double bpm;
        bool wrapsWithinTheRun;
    };

    const Speed speeds[] = {
        { "1/64 T at 120 bpm", true, 0.0f, 1000.0f, 120.0, true },      // 1,000-sample cycles
        { "8 BARS at 10,000 bpm", true, 21.0f, 1000.0f, 10000.0, true }, // 9,216-sample cycles
        { "free 200 ms", false, 16.0f, 200.0f, 120.0, true },            // 9,600-sample cycles
        { "free 10,000 ms", false, 16.0f, 10000.0f, 120.0, false },
    };

    struct Combination
    {
        int channels;
        Speed speed;
        float pitch, verb, vol, mix;
        bool stopsAndStarts;

        std::string describe() const
        {
            return std::to_string (channels) + " ch, " + speed.name + ", pitch " + std::to_string (pitch)
                 + ", verb " + std::to_string (verb) + ", vol " + std::to_string (vol) + ", mix " + std::to_string (mix)
                 + (stopsAndStarts ? ", transport stopping and starting" : ", playing");
        }
    };

    std::vector<Combination> everyCombination()
    {
        std::vector<Combination> combinations;
        for (const auto channels : { 1, 2 })
            for (const auto& speed : speeds)
                for (const auto pitch : { 0.0f, 0.49f, 0.5f, 100.0f })
                    for (const auto verb : { 0.0f, 100.0f })
                        for (const auto vol : { 0.0f, 100.0f })
                            for (const auto mix : { 0.0f, 100.0f })
                                for (const auto stopsAndStarts : { false, true })
                                    combinations.push_back ({ channels, speed, pitch, verb, vol, mix, stopsAndStarts });
        return combinations;
    }

    void fillWithNoise (juce::AudioBuffer<float>& block, juce::Random& random)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    }

    struct Counts
    {
        std::size_t blocks = 0, allocations = 0, releases = 0;
        int wraps = 0;
    };

    // Plays one combination, counting only inside processBlock.
    Counts play (TamselAudioProcessor& processor, HostSimulation::PlayHead& playHead, const Combination& combination, int index)
    {
        using HostSimulation::setRealValue;
        setRealValue (processor, ParameterIDs::speedSync, combination.speed.sync ? 1.0f : 0.0f);
        setRealValue (processor, ParameterIDs::speedBpm, combination.speed.division);
        setRealValue (processor, ParameterIDs::speedFree, combination.speed.freeMs);
        setRealValue (processor, ParameterIDs::pitch, combination.pitch);
        setRealValue (processor, ParameterIDs::verb, combination.verb);
        setRealValue (processor, ParameterIDs::vol, combination.vol);
        setRealValue (processor, ParameterIDs::mix, combination.mix);
        setRealValue (processor, ParameterIDs::angle, (float) (index % 3) * 180.0f);
        setRealValue (processor, ParameterIDs::input, index % 2 == 0 ? 12.0f : -12.0f);
        setRealValue (processor, ParameterIDs::output, index % 2 == 0 ? -12.0f : 12.0f);
        playHead.bpm = combination.speed.bpm;
        playHead.playing = true;

        // Blocks of every size the host may send, made before counting starts.
        std::vector<juce::AudioBuffer<float>> blocks;
        juce::Random random (index);
        for (const auto size : blockSizes)
        {
            blocks.emplace_back (combination.channels, size);
            fillWithNoise (blocks.back(), random);
        }
        juce::MidiBuffer midi;

        // The engine takes up a new host tempo at its first playing sample and times its cycles by
        // it from the next restart on: one sample at the tempo, then a fresh start.
        processor.prepareToPlay (sampleRate, preparedSize);
        processor.processBlock (blocks[1], midi);
        processor.prepareToPlay (sampleRate, preparedSize);

        Counts counts;
        int lastCounter = 0;
        for (int played = 0, blockIndex = 0; played < samplesPerCombination; ++blockIndex)
        {
            auto& block = blocks[(size_t) blockIndex % blocks.size()];
            playHead.playing = ! (combination.stopsAndStarts && blockIndex % 40 >= 36);
            {
                ScopedAllocationCount count;
                processor.processBlock (block, midi);
                counts.allocations += count.allocations();
                counts.releases += count.releases();
            }
            ++counts.blocks;
            played += block.getNumSamples();

            const int counter = processor.engine.cycleCounter.load();
            if (playHead.playing && counter < lastCounter && block.getNumSamples() > 0)
                ++counts.wraps;
            lastCounter = counter;
        }
        return counts;
    }
}

TEST (RealtimeSafety, CounterSeesEveryAllocationOfThisThread)
{
    // Lets the pointer escape, so that the compiler cannot elide the allocations below.
    auto keep = [] (void* pointer) { asm volatile ("" : : "g" (pointer) : "memory"); };

    ScopedAllocationCount count;
    auto* values = new std::vector<float> (100);
    keep (values->data());
    void* raw = std::malloc (16);
    keep (raw);
    std::free (raw);
    delete values;
    EXPECT_GE (count.allocations(), 3u);
    EXPECT_GE (count.releases(), 3u);
}

TEST (RealtimeSafety, ProcessBlockAllocatesNothingInAnyParameterCombination)
{
    Counts total;
    for (const auto channels : { 1, 2 })
    {
        TamselAudioProcessor processor;
        ASSERT_TRUE (HostSimulation::setChannels (processor, channels));
        HostSimulation::PlayHead playHead;
        processor.setPlayHead (&playHead);

        const auto combinations = everyCombination();
        for (size_t i = 0; i < combinations.size(); ++i)
        {
            const auto& combination = combinations[i];
            if (combination.channels != channels)
                continue;

            const auto counts = play (processor, playHead, combination, (int) i);
            EXPECT_EQ (counts.allocations, 0u) << combination.describe();
            EXPECT_EQ (counts.releases, 0u) << combination.describe();
            if (combination.speed.wrapsWithinTheRun)
            {
                EXPECT_GT (counts.wraps, 0) << "no cycle wrap was played: " << combination.describe();
            }

            total.blocks += counts.blocks;
            total.allocations += counts.allocations;
            total.releases += counts.releases;
            total.wraps += counts.wraps;
        }
        processor.setPlayHead (nullptr);
    }

    std::cout << "processBlock: " << total.blocks << " blocks, " << total.wraps << " cycle wraps, "
              << total.allocations << " allocations, " << total.releases << " releases\n";
}

// Host automation reaches the processor on the audio thread, before each block: the parameter's
// listeners, the processor's copy into the engine and the block after it take nothing either.
TEST (RealtimeSafety, AutomationOnTheAudioThreadAllocatesNothing)
{
    TamselAudioProcessor processor;
    HostSimulation::PlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, preparedSize);

    juce::AudioBuffer<float> block (2, preparedSize);
    juce::Random random (99);
    fillWithNoise (block, random);
    juce::MidiBuffer midi;

    const auto& ids = HostSimulation::parameterIDs();
    std::size_t allocations = 0;
    for (int round = 0; round < 200; ++round)
    {
        const auto value = random.nextFloat();
        ScopedAllocationCount count;
        for (const auto& id : ids)
            processor.apvts.getParameter (id)->setValueNotifyingHost (value);
        processor.processBlock (block, midi);
        allocations += count.allocations() + count.releases();
    }
    EXPECT_EQ (allocations, 0u);
    processor.setPlayHead (nullptr);
}
