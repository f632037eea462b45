// The editor's paint time while the plug-in works: the window open, its messages dispatched between
// paints as the 8 ms repaint timer spaces them, while the audio thread processes 128-sample blocks
// at 48 kHz in real time and the host automates every parameter before each block (so every
// control moves and every speed caption follows). Only the paint of the whole 800 x 500 window is
// timed; budget_fraction is the mean paint time over the 8 ms between two repaints. The argument is
// the time in milliseconds spent dispatching messages between two paints: 8 as the repaint timer
// spaces them, 1 to show how much of the cost is caches gone cold in between.

#include "tests/stress/HostSimulation.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

namespace
{
    constexpr double repaintIntervalSeconds = 0.008;

    void paintWindow (juce::Component& editor, juce::Image& image)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}

static void BM_EditorPaintUnderLoad (benchmark::State& state)
{
    TamselAudioProcessor processor;
    HostSimulation::setChannels (processor, 2);
    HostSimulation::AudioThread audio (processor, { 48000.0, 128, true, true });
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    paintWindow (*editor, image); // the first paint decodes and scales the skin

    double paintSeconds = 0.0;
    for (auto _ : state)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) state.range (0));

        const auto start = std::chrono::steady_clock::now();
        paintWindow (*editor, image);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        state.SetIterationTime (elapsed.count());
        paintSeconds += elapsed.count();
    }

    const auto iterations = (double) state.iterations();
    state.counters["budget_fraction"] = paintSeconds / iterations / repaintIntervalSeconds;
    state.counters["audio_blocks"] = audio.blocksProcessed();
    editor.reset();
    audio.stop();
}
BENCHMARK (BM_EditorPaintUnderLoad)->Arg (8)->Arg (1)->UseManualTime()->Iterations (250)->Unit (benchmark::kMillisecond);
