#include "engine/MotionEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

namespace
{
    // One second of stereo noise, handed out as consecutive blocks, so that every benchmark that
    // uses it sees the same sequence of blocks.
    class NoiseBlocks
    {
    public:
        NoiseBlocks (int numChannels, int numSamples) : noise (numChannels, numSamples)
        {
            juce::Random random (1234);
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    noise.setSample (channel, i, random.nextFloat() - 0.5f);
        }

        void fill (juce::AudioBuffer<float>& block)
        {
            if (position + block.getNumSamples() > noise.getNumSamples())
                position = 0;

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, noise, channel, position, block.getNumSamples());

            position += block.getNumSamples();
        }

    private:
        juce::AudioBuffer<float> noise;
        int position = 0;
    };

    // The parameter defaults, as the processor copies them in after prepare.
    void setDefaultParameters (MotionEngine& engine)
    {
        engine.angle = 45.0f;
        engine.divisionIndex = 16;
        engine.speedFreeMs = 1000.0f;
        engine.speedSync = true;
        engine.vol = 50.0f;
        engine.pitch = 50.0f;
        engine.verb = 50.0f;
    }

    constexpr float defaultTempo = 120.0f;

    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
        std::nth_element (values.begin(), middle, values.end());
        return *middle;
    }

    // The engine's process, stereo, 48 kHz, 512-sample blocks, default parameters, playing; and
    // beside it, block by block in the same run, the reverberator alone with the engine's settings
    // on the same blocks: the part of the engine's cost that no implementation avoids. Timing the
    // two in turn keeps their ratio steady on a busy machine.
    void engineAgainstReverb48kStereo512 (benchmark::State& state)
    {
        juce::ScopedNoDenormals noDenormals;
        MotionEngine engine;
        engine.prepare (48000.0, 512, 2);
        setDefaultParameters (engine);

        // The engine holds the reverberator's settings it set in prepare.
        juce::Reverb reverb;
        reverb.setSampleRate (48000.0);
        reverb.setParameters (engine.reverbParams);

        NoiseBlocks source (2, 48000);
        juce::AudioBuffer<float> block (2, 512), reverbBlock (2, 512);
        std::vector<double> engineTimes, reverbTimes;

        for (auto _ : state)
        {
            source.fill (block);
            reverbBlock.makeCopyOf (block, true);

            const auto engineStart = Clock::now();
            engine.process (block, defaultTempo, true);
            const double engineTime = secondsSince (engineStart);

            const auto reverbStart = Clock::now();
            reverb.processStereo (reverbBlock.getWritePointer (0), reverbBlock.getWritePointer (1), reverbBlock.getNumSamples());
            const double reverbTime = secondsSince (reverbStart);

            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::DoNotOptimize (reverbBlock.getReadPointer (0));
            state.SetIterationTime (engineTime);
            engineTimes.push_back (engineTime);
            reverbTimes.push_back (reverbTime);
        }

        const double engineMedian = median (engineTimes), reverbMedian = median (reverbTimes);
        state.counters["engineMedianNs"] = engineMedian * 1.0e9;
        state.counters["reverbAloneMedianNs"] = reverbMedian * 1.0e9;
        state.counters["engineOverReverb"] = reverbMedian > 0.0 ? engineMedian / reverbMedian : 0.0;
    }

    // 96 kHz, 64-sample blocks, "1/64 T" at 200 bpm: a cycle of 1200 samples. Each iteration
    // plays one cycle's plain blocks and the block with the wrap, then two more blocks and the
    // first stopped block, timing each block alone. The iteration time is the plain block's.
    void engineBlocks96k64 (benchmark::State& state)
    {
        constexpr int blockSize = 64;
        constexpr float tempo = 200.0f;

        juce::ScopedNoDenormals noDenormals;
        MotionEngine engine;
        engine.prepare (96000.0, blockSize, 2);
        setDefaultParameters (engine);
        engine.divisionIndex = 0;

        NoiseBlocks source (2, 96000);
        juce::AudioBuffer<float> block (2, blockSize);
        std::vector<double> plainTimes, wrapTimes, stoppedTimes;

        auto timeOne = [&] (bool playing)
        {
            source.fill (block);
            const auto start = Clock::now();
            engine.process (block, tempo, playing);
            const double elapsed = secondsSince (start);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            return elapsed;
        };

        auto nextBlockWraps = [&] { return engine.cycleCounter + blockSize - 1 >= engine.cyclePeriod; };

        for (int i = 0; i < 200; ++i)
            timeOne (true);

        for (auto _ : state)
        {
            double plainTotal = 0.0;
            int plainCount = 0;

            while (! nextBlockWraps())
            {
                const double elapsed = timeOne (true);
                plainTimes.push_back (elapsed);
                plainTotal += elapsed;
                ++plainCount;
            }

            wrapTimes.push_back (timeOne (true));
            timeOne (true);
            timeOne (true);
            stoppedTimes.push_back (timeOne (false));

            state.SetIterationTime (plainCount > 0 ? plainTotal / plainCount : 0.0);
        }

        const double plain = median (plainTimes), wrap = median (wrapTimes), stopped = median (stoppedTimes);
        state.counters["cyclePeriod"] = (double) engine.cyclePeriod.load();
        state.counters["plainNs"] = plain * 1.0e9;
        state.counters["wrapNs"] = wrap * 1.0e9;
        state.counters["firstStoppedNs"] = stopped * 1.0e9;
        state.counters["wrapOverPlain"] = plain > 0.0 ? wrap / plain : 0.0;
        state.counters["firstStoppedOverPlain"] = plain > 0.0 ? stopped / plain : 0.0;
    }

    // Heap in use, as the C library counts it (small blocks plus mapped ones).
    double heapBytesInUse()
    {
       #if defined(__GLIBC__)
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd);
       #else
        return 0.0;
       #endif
    }

    // Memory of one engine at 48 kHz, stereo, 512-sample blocks: the object itself and all it
    // allocates (delay lines, wetBuffer, the reverberator's buffers, filter coefficients).
    void engineMemory48kStereo (benchmark::State& state)
    {
        double bytesPerInstance = 0.0;

        juce::AudioBuffer<float> block (2, 512);

        for (auto _ : state)
        {
            // The block is made outside the count: only the engine and what it allocates is counted.
            const double before = heapBytesInUse();
            auto engine = std::make_unique<MotionEngine>();
            engine->prepare (48000.0, 512, 2);
            setDefaultParameters (*engine);

            block.clear();
            engine->process (block, defaultTempo, true);

            bytesPerInstance = heapBytesInUse() - before;
            benchmark::DoNotOptimize (engine.get());
        }

        state.counters["bytesPerInstance"] = bytesPerInstance;
        state.counters["sizeofEngine"] = (double) sizeof (MotionEngine);
    }
}

BENCHMARK (engineAgainstReverb48kStereo512)->UseManualTime();
BENCHMARK (engineBlocks96k64)->UseManualTime();
BENCHMARK (engineMemory48kStereo)->Iterations (1);
