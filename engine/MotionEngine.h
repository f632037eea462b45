#pragma once

#include "engine/FadeRamp.h"
#include "engine/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <cstring>

// Moves one virtual sound source past the listener once per cycle while the host plays: level
// envelope, pan law, distance and receding low-pass filters, a reverberant share and a pitch bend
// from two modulated delay lines, with 10 ms fades at the joints of each cycle.
//
// Plain class, all public data: the processor writes the ten parameter fields (on whichever
// thread changed a parameter) and the editor reads the cycle counter and length (message
// thread) while the audio thread runs `process`. Those twelve fields are relaxed atomics.
class MotionEngine
{
public:
    using ModulatedDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    static constexpr int numDivisions = 22;
    static constexpr int numRamps = 12;
    static constexpr int numFilters = 8;

    // Indices into `ramps`: left at the even index, right at the odd one.
    enum RampIndex
    {
        directFadeIn = 0,
        directFadeOut = 2,
        reverbFadeIn = 4,
        reverbFadeOut = 6,
        directRecedeFade = 8,
        reverbRecedeFade = 10
    };

    // Indices into `filters`: left at the even index, right at the odd one.
    enum FilterIndex
    {
        directDistanceFilter = 0,
        directRecedeFilter = 2,
        reverbDistanceFilter = 4,
        reverbRecedeFilter = 6
    };

    MotionEngine();

    void prepare (double newSampleRate, int blockSize, int numChannels);
    void process (juce::AudioBuffer<float>& buffer, float hostBpm, bool hostPlaying);
    void restartCycle();
    void prepareFilters();

    float sampleRate = 44100.0f;
    float bpm = 120.0f;

    // Parameter fields, written by the processor only.
    RelaxedAtomic<float> angle { 45.0f };
    RelaxedAtomic<int> divisionIndex { 16 };
    RelaxedAtomic<float> speedFreeMs { 500.0f };
    RelaxedAtomic<bool> speedSync { true };
    RelaxedAtomic<float> vol { 50.0f };
    RelaxedAtomic<float> pitch { 50.0f };
    RelaxedAtomic<float> verb { 50.0f };
    RelaxedAtomic<float> inputDb { 0.0f };
    RelaxedAtomic<float> mix { 100.0f };
    RelaxedAtomic<float> outputDb { 0.0f };

    // Cycle clock, written on the audio thread and read by the editor.
    RelaxedAtomic<int> cyclePeriod { 44100 };
    RelaxedAtomic<int> cycleCounter { 0 };

    FadeRamp ramps[numRamps];
    juce::Reverb reverb;
    juce::Reverb::Parameters reverbParams;
    juce::AudioBuffer<float> wetBuffer;
    juce::dsp::IIR::Filter<float> filters[numFilters];
    ModulatedDelay directDelay;
    ModulatedDelay reverbDelay;
    float delayDepthSeconds = 0.1f;
    float divisionBeats[numDivisions];

private:
    // Everything of one sample that is the same for all channels and both paths.
    struct SampleFrame
    {
        bool approaching;            // approach half of the cycle, otherwise recede half
        bool channel0DirectFadesOut; // fade-out test with the depth set at the previous sample
        bool fadesOut;               // fade-out test with this sample's depth
        float distance;              // d
        float nearness;              // 1 - d
        float gain;                  // level gain g
        float panFactor;             // (1 - w) + w (1 - d)
        int attenuatedSide;
        float depthSeconds;          // this sample's delayDepthSeconds
        float delaySamples;          // D
        float reverbShare;           // U
        bool bypassDelay;            // pitch below 0.5 %: the lines run but their outputs go unused
    };

    // A value worked out from one parameter field, kept until the field holds other bits.
    template <typename Terms>
    struct DerivedFromParameter
    {
        template <typename Make>
        const Terms& get (float parameter, Make&& make) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &parameter, sizeof bits);

            if (! known || bits != parameterBits)
            {
                terms = make (parameter);
                parameterBits = bits;
                known = true;
            }
            return terms;
        }

        void forget() noexcept { known = false; }

        Terms terms {};
        std::uint32_t parameterBits = 0;
        bool known = false;
    };

    struct DepthTerms
    {
        float pitchDepth;   // pitch / 100
        float depthSeconds; // delayDepthSeconds
        float delayScale;   // sampleRate × delayDepthSeconds
    };

    struct PanTerms
    {
        float weight;       // w
        float unweighted;   // 1 - w
        int sideAttenuatedApproaching;
    };

    // Ramp and filter slots of one path, left side; the right side is the next index.
    struct PathSlots
    {
        int fadeIn, fadeOut, recedeFade, recedeFilter, distanceFilter;
    };

    static constexpr PathSlots directSlots { directFadeIn, directFadeOut, directRecedeFade,
                                             directRecedeFilter, directDistanceFilter };
    static constexpr PathSlots reverbSlots { reverbFadeIn, reverbFadeOut, reverbRecedeFade,
                                             reverbRecedeFilter, reverbDistanceFilter };

    // A block goes in runs of at most this many samples, each within one half of one cycle: the
    // per-sample values of a run first, then its channels.
    static constexpr int framesPerRun = 64;

    DerivedFromParameter<float> levelTerms;   // (vol / 100) × -32
    DerivedFromParameter<DepthTerms> depthTerms;
    DerivedFromParameter<PanTerms> panTerms;
    DerivedFromParameter<float> shareTerms;   // verb / 100
    SampleFrame runFrames[framesPerRun];

    static int cycleLengthFrom (float samples) noexcept;
    SampleFrame makeFrame (int counter, int period, float previousDepthSeconds) noexcept;
    void resetRampsOfOtherHalf (bool approaching) noexcept;
    float runFilter (int index, float x) noexcept;
    void advanceClockOnly (int numSamples, float tempoKey, float hostBpm) noexcept;

    template <int fixedChannels>
    void processSamples (juce::AudioBuffer<float>& buffer, float tempoKey, float hostBpm) noexcept;

    template <bool isDirect>
    float processPath (int channel, float x, bool fadesOut, const SampleFrame& frame) noexcept;
};
