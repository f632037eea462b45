#pragma once

// A 10 ms linear ramp from one value to another, one step per sample. Defined here so that the
// engine's per-sample calls inline.
struct FadeRamp
{
    float sampleRate = 44100.0f;
    float seconds = 0.01f;
    int counter = 0;
    bool done = false;

    void reset() noexcept
    {
        counter = 0;
        done = false;
    }

    // The k-th call after a reset returns from + (k / n) (to - from) for k < n, then `to`, where
    // n = seconds × sampleRate truncated (441 steps at 44100 Hz).
    float next (float from, float to) noexcept
    {
        if (done)
            return to;

        const int n = (int) (seconds * sampleRate);

        if (counter >= n)
        {
            done = true;
            return to;
        }

        const float t = (float) counter / (float) n;
        ++counter;
        return (1.0f - t) * from + t * to;
    }
};
