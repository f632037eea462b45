#include "engine/FadeRamp.h"

void FadeRamp::reset() noexcept
{
    counter = 0;
    done = false;
}

float FadeRamp::next (float from, float to) noexcept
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
