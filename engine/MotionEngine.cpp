#include "engine/MotionEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Tempo divisions in quarter-note beats, indexed by `divisionIndex` ("1/64 T" to "8 BARS").
    constexpr float divisionLengthsInBeats[MotionEngine::numDivisions] {
        1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f,   // 1/64 T, 1/64, 1/64 D
        1.0f / 12.0f, 1.0f / 8.0f,  3.0f / 16.0f,   // 1/32 T, 1/32, 1/32 D
        1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,    // 1/16 T, 1/16, 1/16 D
        1.0f / 3.0f,  1.0f / 2.0f,  3.0f / 4.0f,    // 1/8 T,  1/8,  1/8 D
        2.0f / 3.0f,  1.0f,         3.0f / 2.0f,    // 1/4 T,  1/4,  1/4 D
        4.0f / 3.0f,  2.0f,         3.0f,           // 1/2 T,  1/2,  1/2 D
        4.0f, 8.0f, 16.0f, 32.0f                    // 1, 2, 4 and 8 bars
    };

    constexpr float filterCutoffsHz[MotionEngine::numFilters] { 2400.0f, 2400.0f, 7000.0f, 7000.0f,
                                                                2400.0f, 2400.0f, 7000.0f, 7000.0f };
    constexpr float filterQ = 0.7f;

    // The low-pass design needs a cut-off below half the sample rate.
    constexpr float highestCutoffPerHz = 0.45f;

    // The largest float below 2^31: the counter can run one past it without overflowing an int.
    constexpr float longestCycleSamples = 2147483520.0f;

    // Peak delay of the modulated lines at a pitch depth of 100 %.
    constexpr float deepestDelaySeconds = 0.05f;
    constexpr int delayLineSpareSamples = 2;

    constexpr float twoPi = 6.2831855f;
}

MotionEngine::MotionEngine()
{
    std::copy (std::begin (divisionLengthsInBeats), std::end (divisionLengthsInBeats), divisionBeats);
}

void MotionEngine::prepare (double newSampleRate, int blockSize, int numChannels)
{
    sampleRate = (float) newSampleRate;
    depthTerms.forget(); // holds sampleRate × delayDepthSeconds
    const juce::dsp::ProcessSpec spec { newSampleRate, (juce::uint32) juce::jmax (0, blockSize),
                                        (juce::uint32) juce::jmax (0, numChannels) };

    restartCycle();

    for (auto& ramp : ramps)
        ramp.sampleRate = sampleRate;

    reverb.setSampleRate ((double) sampleRate);
    reverbParams.roomSize = 0.8f;
    reverbParams.damping = 0.1f;
    reverbParams.wetLevel = 1.0f;
    reverbParams.dryLevel = 0.0f;
    reverb.setParameters (reverbParams);

    for (auto& filter : filters)
        filter.reset();

    prepareFilters();

    // A filter sizes its state for the order of its coefficients when it is reset; resetting again
    // now that they are second-order keeps that allocation off the audio thread.
    for (auto& filter : filters)
        filter.reset();

    // The delay target never exceeds sampleRate × deepestDelaySeconds (pitch at 100 %), so each line
    // holds that many samples, rounded up, plus a little for float rounding. restartCycle clears the
    // whole line at every wrap and on every stopped block, so a longer line would only cost time on
    // the audio thread and memory.
    const int longestDelay = (int) std::ceil ((double) deepestDelaySeconds * (double) sampleRate) + delayLineSpareSamples;

    for (auto* line : { &directDelay, &reverbDelay })
    {
        line->prepare (spec);
        line->setMaximumDelayInSamples (juce::jmax (0, longestDelay));
    }

    // Blocks up to this size are copied into wetBuffer without allocating.
    wetBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);

    if (sampleRate > 0.0f)
    {
        reverb.reset();
        directDelay.reset();
        reverbDelay.reset();
    }
}

void MotionEngine::prepareFilters()
{
    const float highestCutoff = highestCutoffPerHz * sampleRate;

    for (int i = 0; i < numFilters; ++i)
        *filters[i].coefficients = *juce::dsp::IIR::Coefficients<float>::makeLowPass (
            (double) sampleRate, juce::jmin (filterCutoffsHz[i], highestCutoff), filterQ);
}

int MotionEngine::cycleLengthFrom (float samples) noexcept
{
    if (! std::isfinite (samples))
        return 1;

    return (int) juce::jlimit (1.0f, longestCycleSamples, samples);
}

void MotionEngine::restartCycle()
{
    if (speedSync)
    {
        const int division = divisionIndex;
        jassert (division >= 0 && division < numDivisions);
        cyclePeriod = cycleLengthFrom (60.0f / bpm * divisionBeats[division] * sampleRate);
    }
    else
    {
        cyclePeriod = cycleLengthFrom (speedFreeMs / 1000.0f * sampleRate);
    }

    cycleCounter = 0;

    for (auto& ramp : ramps)
        ramp.reset();

    directDelay.reset();
    reverbDelay.reset();
}

// The helpers of process below are inline: this file is compiled as position-independent code,
// where GCC would not inline a function that another library could replace, and they run on
// every sample.

inline MotionEngine::SampleFrame MotionEngine::makeFrame (int counter, int period, float previousDepthSeconds) noexcept
{
    SampleFrame frame;

    const float c = (float) counter;
    const float half = (float) period * 0.5f;
    frame.approaching = counter < (int) half;
    frame.distance = frame.approaching ? 1.0f - c / half : (c - half) / half;
    frame.nearness = 1.0f - frame.distance;

    const auto& level = levelTerms.get (vol, [] (float v) { return (v / 100.0f) * -32.0f; });
    frame.gain = juce::Decibels::decibelsToGain (frame.distance * level);

    const auto& depth = depthTerms.get (pitch, [this] (float p)
    {
        DepthTerms terms;
        terms.pitchDepth = p / 100.0f;
        terms.depthSeconds = terms.pitchDepth * 0.05f;
        terms.delayScale = sampleRate * terms.depthSeconds;
        return terms;
    });

    frame.depthSeconds = depth.depthSeconds;
    frame.bypassDelay = depth.pitchDepth < 0.005f;

    // The fade-out test reads the depth as last set: channel 0's direct path runs before this
    // sample sets it, every later path after.
    if (frame.approaching)
    {
        frame.channel0DirectFadesOut = false;
        frame.fadesOut = false;
    }
    else
    {
        frame.channel0DirectFadesOut = c >= (float) period - (previousDepthSeconds + 0.01f) * sampleRate;
        frame.fadesOut = c >= (float) period - (depth.depthSeconds + 0.01f) * sampleRate;
    }

    const auto& pan = panTerms.get (angle, [] (float a)
    {
        PanTerms terms;
        if (a < 90.0f)       { terms.weight = 1.0f - a / 90.0f;             terms.sideAttenuatedApproaching = 1; }
        else if (a < 180.0f) { terms.weight = (a - 90.0f) / 90.0f;          terms.sideAttenuatedApproaching = 0; }
        else if (a < 270.0f) { terms.weight = 1.0f - (a - 180.0f) / 90.0f;  terms.sideAttenuatedApproaching = 0; }
        else                 { terms.weight = (a - 270.0f) / 90.0f;         terms.sideAttenuatedApproaching = 1; }
        terms.unweighted = 1.0f - terms.weight;
        return terms;
    });

    frame.attenuatedSide = frame.approaching ? pan.sideAttenuatedApproaching : 1 - pan.sideAttenuatedApproaching;
    frame.panFactor = pan.unweighted + pan.weight * frame.nearness;

    const float delay = depth.delayScale * (1.0f - std::cos ((c / (float) period + 0.25f) * twoPi)) * 0.5f;
    frame.delaySamples = delay < 1.0f ? 1.0f : std::min (delay, 10.0f * sampleRate);

    const float share = shareTerms.get (verb, [] (float v) { return v / 100.0f; });
    frame.reverbShare = frame.distance * share * 0.5f;
    return frame;
}

inline void MotionEngine::resetRampsOfOtherHalf (bool approaching) noexcept
{
    // The ramps that run in one half stand reset throughout the other. They are not touched in
    // that half, so one reset at the start of each run, which lies within one half, does.
    if (approaching)
    {
        for (int left : { directFadeOut, reverbFadeOut, directRecedeFade, reverbRecedeFade })
        {
            ramps[left].reset();
            ramps[left + 1].reset();
        }
    }
    else
    {
        for (int left : { directFadeIn, reverbFadeIn })
        {
            ramps[left].reset();
            ramps[left + 1].reset();
        }
    }
}

// One sample through the framework's filter. Not its block call: that also rounds any state
// below 1e-8 to zero at the end of each block, which processSample never does, so the output
// would change. Running a whole run through one filter at a time was slower, too: each filter's
// recursion is one long dependency chain, and sample by sample the chains of all filters overlap.
// processSample is defined outside its class, so GCC's size limits keep it out of line; flatten
// inlines it into this call, which saves a call on every filtered sample.
[[gnu::flatten]] inline float MotionEngine::runFilter (int index, float x) noexcept
{
    return filters[index].processSample (x);
}

template <bool isDirect>
inline float MotionEngine::processPath (int channel, float x, bool fadesOut, const SampleFrame& frame) noexcept
{
    constexpr auto slots = isDirect ? directSlots : reverbSlots;
    auto& delayLine = isDirect ? directDelay : reverbDelay;
    const int side = channel % 2;

    x = x * frame.gain;

    if (frame.approaching)
        x = ramps[slots.fadeIn + side].next (0.0f, x);
    else if (fadesOut)
        x = ramps[slots.fadeOut + side].next (x, 0.0f);

    if (isDirect && side == frame.attenuatedSide)
        x = x * frame.panFactor;

    if (! frame.approaching)
    {
        const float receded = runFilter (slots.recedeFilter + side, x);
        x = ramps[slots.recedeFade + side].next (x, receded);
    }

    const float shaped = runFilter (slots.distanceFilter + side, x) * frame.distance + frame.nearness * x;

    // Pop, set, push: the pop of channel 0 reads at the previous sample's delay, later channels at
    // this sample's. Setting the same delay again for them would change nothing.
    const float delayed = delayLine.popSample (channel);

    if (channel == 0)
        delayLine.setDelay (frame.delaySamples);

    delayLine.pushSample (channel, shaped);

    return frame.bypassDelay ? shaped : delayed;
}

void MotionEngine::process (juce::AudioBuffer<float>& buffer, float hostBpm, bool hostPlaying)
{
    if (! hostPlaying)
    {
        restartCycle();
        return;
    }

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    wetBuffer.makeCopyOf (buffer, true);

    if (numChannels >= 2)
        reverb.processStereo (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), numSamples);

    wetBuffer.applyGain (juce::Decibels::decibelsToGain (-9.0f));

    // Whole hundredths of a beat per minute, compared as floats so that no tempo truncates out of range.
    const float tempoKey = std::trunc (hostBpm * 100.0f);

    if (numChannels == 0)
    {
        advanceClockOnly (numSamples, tempoKey, hostBpm);
        return;
    }

    // Mono and stereo, the blocks the engine is given, get loops with their channel count built in.
    if (numChannels == 2)
        processSamples<2> (buffer, tempoKey, hostBpm);
    else if (numChannels == 1)
        processSamples<1> (buffer, tempoKey, hostBpm);
    else
        processSamples<0> (buffer, tempoKey, hostBpm);
}

inline void MotionEngine::advanceClockOnly (int numSamples, float tempoKey, float hostBpm) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (cycleCounter >= cyclePeriod)
            restartCycle();

        if (std::trunc (bpm * 100.0f) != tempoKey)
            bpm = hostBpm;

        cycleCounter = cycleCounter + 1;
    }
}

template <int fixedChannels>
void MotionEngine::processSamples (juce::AudioBuffer<float>& buffer, float tempoKey, float hostBpm) noexcept
{
    const int numChannels = fixedChannels > 0 ? fixedChannels : buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    auto* const* direct = buffer.getArrayOfWritePointers();
    auto* const* wet = wetBuffer.getArrayOfReadPointers();

    // The block goes in runs that end at the cycle's end at the latest, so that the wrap comes
    // only at the start of a run, and where the receding half begins, so that a run lies within
    // one half: first the per-sample values of the whole run, then the channels.
    for (int start = 0; start < numSamples;)
    {
        if (cycleCounter >= cyclePeriod)
            restartCycle();

        const int firstCounter = cycleCounter;
        const int period = cyclePeriod;
        const int recedeStart = (int) ((float) period * 0.5f); // as makeFrame tells the halves apart
        const int runEnd = firstCounter < recedeStart ? recedeStart : period;
        const int length = std::min ({ numSamples - start, framesPerRun, runEnd - firstCounter });

        for (int k = 0; k < length; ++k)
        {
            if (std::trunc (bpm * 100.0f) != tempoKey)
                bpm = hostBpm;

            runFrames[k] = makeFrame (firstCounter + k, period, delayDepthSeconds);
            delayDepthSeconds = runFrames[k].depthSeconds;
        }

        jassert (runFrames[0].approaching == runFrames[length - 1].approaching);
        resetRampsOfOtherHalf (runFrames[0].approaching);

        for (int k = 0; k < length; ++k)
        {
            const auto& frame = runFrames[k];
            const int i = start + k;

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const float a = processPath<true> (channel, direct[channel][i],
                                                   channel == 0 ? frame.channel0DirectFadesOut : frame.fadesOut, frame);
                const float b = processPath<false> (channel, wet[channel][i], frame.fadesOut, frame);

                direct[channel][i] = (1.0f - frame.reverbShare) * a + frame.reverbShare * b;
            }
        }

        cycleCounter = firstCounter + length;
        start += length;
    }
}
