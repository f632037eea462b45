// What a state restore costs in-process, through setStateInformation: a state that the plug-in
// saved (alternately the defaults and ten changed values, so that every restore changes every
// parameter), against
// - each damaged state kept with the state fuzzers' inputs in tests/fuzz/regressions/state,
// - each damaged text that once froze a host, took gigabytes or lost values (tests/StateTexts.h),
//   which the restore ignores after its first checks,
// - the costliest text within the restore's limits for each cost that grows faster than the text,
//   and a hundred different texts of 60 new names each, one after the other, as the framework's
//   string pool keeps names for 30 s ("slowest_ms" is the slowest of them).

#include "processor/PluginProcessor.h"
#include "tests/StateTexts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace
{
    juce::MemoryBlock savedState (TamselAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void restoreSavedStates (benchmark::State& state)
    {
        TamselAudioProcessor processor;
        const auto defaults = savedState (processor);
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.3f);
        const std::array<juce::MemoryBlock, 2> blobs { defaults, savedState (processor) };

        size_t next = 0;
        for (auto _ : state)
        {
            const auto& blob = blobs[next];
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            next = 1 - next;
        }
    }

    void restoreBlob (benchmark::State& state, const juce::MemoryBlock& blob)
    {
        TamselAudioProcessor processor;
        for (auto _ : state)
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        state.SetLabel (std::to_string (blob.getSize()) + " bytes");
    }

    juce::MemoryBlock blockOf (const std::string& text)
    {
        const auto block = StateTexts::blockOf (text);
        return { block.data(), block.size() };
    }

    constexpr int differentTexts = 100;

    void restoreDifferentTexts (benchmark::State& state)
    {
        std::vector<juce::MemoryBlock> blobs;
        for (int seed = 1; seed <= differentTexts; ++seed)
            blobs.push_back (blockOf (StateTexts::costliestStateTexts (seed).front().text));

        TamselAudioProcessor processor;
        double slowest = 0.0;
        size_t next = 0;
        for (auto _ : state)
        {
            const auto& blob = blobs[next++ % blobs.size()];
            const auto start = std::chrono::steady_clock::now();
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            slowest = std::max (slowest, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }
        state.counters["slowest_ms"] = slowest;
    }

    const bool registered = []
    {
        const auto add = [] (const std::string& name, const juce::MemoryBlock& blob)
        {
            benchmark::RegisterBenchmark (("StateRestore/" + name).c_str(),
                                          [blob] (benchmark::State& state) { restoreBlob (state, blob); })
                ->Unit (benchmark::kMicrosecond);
        };

        benchmark::RegisterBenchmark ("StateRestore/saved-state", restoreSavedStates)->Unit (benchmark::kMicrosecond);

        auto files = juce::File (TAMSEL_STATE_REGRESSIONS_DIR).findChildFiles (juce::File::findFiles, false, "*.state");
        files.sort();
        for (const auto& file : files)
        {
            juce::MemoryBlock blob;
            if (file.loadFileAsData (blob))
                add ("kept/" + file.getFileNameWithoutExtension().toStdString(), blob);
        }

        for (const auto& damaged : StateTexts::damagedStateTexts())
            add ("damaged/" + damaged.name, blockOf (damaged.text));
        for (const auto& costly : StateTexts::costliestStateTexts())
            add ("costliest/" + costly.name, blockOf (costly.text));

        // Each text once: its names are new to the pool.
        benchmark::RegisterBenchmark ("StateRestore/costliest/hundred-texts-of-new-names", restoreDifferentTexts)
            ->Iterations (differentTexts)->Unit (benchmark::kMicrosecond);
        return true;
    }();
}
