#pragma once

// A 10 ms linear ramp from one value to another, one step per sample.
struct FadeRamp
{
    float sampleRate = 44100.0f;
    float seconds = 0.01f;
    int counter = 0;
    bool done = false;

    void reset() noexcept;

    // The k-th call after a reset returns from + (k / n) (to - from) for k < n, then `to`.
    float next (float from, float to) noexcept;
};
