#include "tests/EditorTestAccess.h"

#include <benchmark/benchmark.h>

// The editor repaints its whole 800 x 500 window every 8 ms; goal for one repaint: under 0.8 ms.

namespace
{
    juce::Image windowImage (const benchmark::State& state)
    {
        // Argument 0: an opaque window (RGB), 1: a window with an alpha channel (ARGB).
        return juce::Image (state.range (0) == 0 ? juce::Image::RGB : juce::Image::ARGB, 800, 500, true,
                            juce::SoftwareImageType());
    }

    // One whole repaint: the skin, the angle line and ring, and the nineteen controls over them.
    void BM_EditorPaint (benchmark::State& state)
    {
        ProcessorWithEditor p;
        p.processor.engine.cyclePeriod = 44100;
        p.processor.engine.cycleCounter = 15000;
        auto image = windowImage (state);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            p.editor->paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }
    BENCHMARK (BM_EditorPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

    // The skin alone, from the copy scaled once for the window.
    void BM_SkinFromScaledCopy (benchmark::State& state)
    {
        ProcessorWithEditor p;
        auto image = windowImage (state);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            p.access.drawSkin (g);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }
    BENCHMARK (BM_SkinFromScaledCopy)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

    // For comparison, the skin scaled from its 3200 x 2000 pixels, as it would be on every paint
    // without the copy.
    void BM_SkinScaledOnEveryPaint (benchmark::State& state)
    {
        ProcessorWithEditor p;
        const auto skin = juce::ImageCache::getFromMemory (p.access.skinData, p.access.skinDataSize);
        auto image = windowImage (state);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.drawImage (skin, { 0.0f, 0.0f, 800.0f, 500.0f }, juce::RectanglePlacement::stretchToFit);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }
    BENCHMARK (BM_SkinScaledOnEveryPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
}
