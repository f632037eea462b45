#include "engine/MotionEngine.h"

// Placeholder: filled in by the engine work.
MotionEngine::MotionEngine()
{
    for (auto& b : divisionBeats)
        b = 1.0f;
}

void MotionEngine::prepare (double newSampleRate, int, int) { sampleRate = (float) newSampleRate; }
void MotionEngine::process (juce::AudioBuffer<float>&, float, bool) {}
void MotionEngine::restartCycle() {}
void MotionEngine::prepareFilters() {}
