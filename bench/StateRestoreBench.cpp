// What a state restore costs in-process, through setStateInformation: a state that the plug-in
// saved (alternately the defaults and ten changed values, so that every restore changes every
// parameter), against each damaged state kept with the state fuzzers' inputs in
// tests/fuzz/regressions/state, the slowest text that the fuzzers kept among them. A damaged text
// that the restore ignores costs the reading of the block and the checks before the XML reader;
// its milder relatives also cost the reader and the value tree.

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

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

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("StateRestore/saved-state", restoreSavedStates)->Unit (benchmark::kMicrosecond);

        auto files = juce::File (TAMSEL_STATE_REGRESSIONS_DIR).findChildFiles (juce::File::findFiles, false, "*.state");
        files.sort();
        for (const auto& file : files)
        {
            juce::MemoryBlock blob;
            if (file.loadFileAsData (blob))
                benchmark::RegisterBenchmark (("StateRestore/" + file.getFileNameWithoutExtension()).toRawUTF8(),
                                              [blob] (benchmark::State& state) { restoreBlob (state, blob); })
                    ->Unit (benchmark::kMicrosecond);
        }
        return true;
    }();
}
