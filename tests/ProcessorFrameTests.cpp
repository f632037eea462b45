/*
 * Tests the processor's frame around the engine: a soft clip at input and output, decibel gains,
 * the mix, and how the host's play state and tempo reach the engine. The ProcessorFrame fixture
 * sets a bus layout, attaches a test play head and prepares the processor. makeSignal then builds
 * a sine per channel, and process runs one block and counts it. Expected outputs are rebuilt from
 * softClip and the decibel gains, and the engine's cycleCounter shows whether the engine ran.
 * prepare has to come before makeSignal, since the signal takes its channel count from the
 * prepared layout.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // The mix-100 test gives the same rate and block size to its reference engine, so both run
    // alike.
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;

    // A processor prepared for a chosen layout, with a play head, and a test signal.
    struct ProcessorFrame : testing::Test
    {
        // The layout is set before prepareToPlay so the processor prepares for that channel count;
        // tests then switch the play head's fields rather than attaching a new one.
        void prepare (const juce::AudioChannelSet& channels = juce::AudioChannelSet::stereo())
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (channels);
            layout.outputBuses.add (channels);
            ASSERT_TRUE (processor.setBusesLayout (layout));
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        // A peak of 1.2 is above 1, so the input clip bends the peaks. The one-radian offset per
        // channel makes the channels differ. blockCount carries the phase on across blocks of
        // equal length: the second block of 256 starts at an argument of 0.05 × 256 = 12.8.
        juce::AudioBuffer<float> makeSignal (int numSamples = blockSize) const
        {
            juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), numSamples);
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                for (int i = 0; i < numSamples; ++i)
                    block.setSample (channel, i, 1.2f * std::sin (0.05f * (float) (i + blockCount * numSamples) + (float) channel));
            return block;
        }

        // Takes the buffer by value, so the caller's input stays unchanged and can be compared
        // with the returned output.
        juce::AudioBuffer<float> process (juce::AudioBuffer<float> block)
        {
            processor.processBlock (block, midi);
            ++blockCount;
            return block;
        }

        TamselAudioProcessor processor;
        TestPlayHead playHead;
        juce::MidiBuffer midi;
        int blockCount = 0;
    };

    // The input stage the tests expect: gain first, then the soft clip.
    float inputStage (float sample, float gain) { return TamselAudioProcessor::softClip (gain * sample); }
}

// The listed values fit 1.5x − 0.5x³ inside −1 to 1: 0.5 gives 0.75 − 0.0625 = 0.6875. Anything
// beyond, infinities included, is held at ±1.
TEST (SoftClip, LimitsAndBendsTheSample)
{
    struct Case { float in; float out; };
    const Case cases[] {
        { 0.0f, 0.0f }, { 0.5f, 0.6875f }, { -0.5f, -0.6875f }, { 0.25f, 0.3671875f },
        { 1.0f, 1.0f }, { -1.0f, -1.0f }, { 2.0f, 1.0f }, { -3.0f, -1.0f },
        { std::numeric_limits<float>::infinity(), 1.0f }, { -std::numeric_limits<float>::infinity(), -1.0f },
    };

    // Exact equality: every listed value is a short binary fraction, so float rounding cannot move
    // it.
    for (const auto& c : cases)
        EXPECT_EQ (TamselAudioProcessor::softClip (c.in), c.out) << c.in;

    // NaN is compared with isnan because a NaN never equals itself; the clip passes it through
    // rather than limiting it.
    EXPECT_TRUE (std::isnan (TamselAudioProcessor::softClip (std::numeric_limits<float>::quiet_NaN())));
}

// With the host stopped the engine leaves its copy alone, so whatever the mix the block leaves
// through the input and output stages only.
TEST_F (ProcessorFrame, StoppedHostGivesTheInputAndOutputStagesAlone)
{
    // Mix values from 0 to 100 and both layouts: with the host stopped, none of them may change
    // the result.
    struct Case { const char* layout; juce::AudioChannelSet channels; float mix; float inputDb; float outputDb; };
    const Case cases[] {
        { "stereo", juce::AudioChannelSet::stereo(), 100.0f, 3.0f,   -4.0f },
        { "stereo", juce::AudioChannelSet::stereo(), 37.5f,  -12.0f, 12.0f },
        { "stereo", juce::AudioChannelSet::stereo(), 0.0f,   12.0f,  0.0f },
        { "mono",   juce::AudioChannelSet::mono(),   63.0f,  0.0f,   -7.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layout) + " at mix " + juce::String (c.mix));
        // The same processor is prepared again for each case, with that case's layout.
        prepare (c.channels);
        setParameter (processor, ParameterIDs::mix, c.mix);
        setParameter (processor, ParameterIDs::input, c.inputDb);
        setParameter (processor, ParameterIDs::output, c.outputDb);
        playHead.playing = false;

        const auto in = makeSignal();
        const auto out = process (in);

        const auto inputGain = juce::Decibels::decibelsToGain (c.inputDb);
        const auto outputGain = juce::Decibels::decibelsToGain (c.outputDb);
        ASSERT_EQ (out.getNumChannels(), in.getNumChannels());
        // Expected is softClip(outputGain × softClip(inputGain × x)); 1e-6 leaves room for float
        // rounding.
        for (int channel = 0; channel < in.getNumChannels(); ++channel)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (channel, i),
                             TamselAudioProcessor::softClip (outputGain * inputStage (in.getSample (channel, i), inputGain)),
                             1.0e-6) << "channel " << channel << " sample " << i;
        // A counter still at 0 shows the stopped engine never advanced its cycle.
        EXPECT_EQ (processor.engine.cycleCounter, 0);
    }
}

// The gains at the ends of their range and at 0 dB, seen through the frame with the host stopped.
TEST_F (ProcessorFrame, GainsFollowTheirDecibels)
{
    // Gain is 10^(dB/20): −12 dB gives 0.25118864 and +12 dB gives 3.9810717.
    struct Case { float inputDb; float outputDb; float inputGain; float outputGain; };
    const Case cases[] {
        { 0.0f,   0.0f,   1.0f,        1.0f },
        { -12.0f, 0.0f,   0.25118864f, 1.0f },
        { 12.0f,  0.0f,   3.9810717f,  1.0f },
        { 0.0f,   -12.0f, 1.0f,        0.25118864f },
        { -12.0f, 12.0f,  0.25118864f, 3.9810717f },
    };

    prepare();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputDb) + " dB in, " + juce::String (c.outputDb) + " dB out");
        setParameter (processor, ParameterIDs::input, c.inputDb);
        setParameter (processor, ParameterIDs::output, c.outputDb);

        // Small samples: 0.2 at +12 dB gives 0.796, so the input clip bends the sample but does
        // not limit it.
        juce::AudioBuffer<float> in (2, 3);
        for (int channel = 0; channel < 2; ++channel)
        {
            in.setSample (channel, 0, 0.1f);
            in.setSample (channel, 1, -0.05f);
            in.setSample (channel, 2, 0.2f);
        }
        const auto out = process (in);

        for (int i = 0; i < 3; ++i)
        {
            const auto expected = TamselAudioProcessor::softClip (c.outputGain * TamselAudioProcessor::softClip (c.inputGain * in.getSample (0, i)));
            EXPECT_NEAR (out.getSample (0, i), expected, 2.0e-6);
            // Both channels get the same input, so they must come out identical.
            EXPECT_EQ (out.getSample (1, i), out.getSample (0, i));
        }
    }
}

TEST_F (ProcessorFrame, FullScaleInputLeavesAtFullScaleAtMost)
{
    prepare();
    setParameter (processor, ParameterIDs::input, 12.0f);
    setParameter (processor, ParameterIDs::output, 12.0f);
    playHead.playing = true;

    // Peaks of 12 through +12 dB at each stage, with the engine running. The output clip must
    // still keep every sample within ±1.
    for (int block = 0; block < 8; ++block)
    {
        auto in = makeSignal();
        in.applyGain (10.0f);
        const auto out = process (in);
        for (int channel = 0; channel < out.getNumChannels(); ++channel)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_LE (std::abs (out.getSample (channel, i)), 1.0f);
    }
}

// At mix 0 the wet side is not heard, yet the engine still runs and its cycle moves on.
TEST_F (ProcessorFrame, MixZeroStillAdvancesTheCycle)
{
    prepare();
    setParameter (processor, ParameterIDs::mix, 0.0f);
    setParameter (processor, ParameterIDs::output, -2.0f);
    playHead.playing = true;

    const auto in = makeSignal();
    const auto out = process (in);

    const auto outputGain = juce::Decibels::decibelsToGain (-2.0f);
    for (int channel = 0; channel < in.getNumChannels(); ++channel)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (channel, i), TamselAudioProcessor::softClip (outputGain * inputStage (in.getSample (channel, i), 1.0f)));

    // One block of 256 samples moves the counter from 0 to 256 without a wrap.
    EXPECT_EQ (processor.engine.cycleCounter, blockSize);
    EXPECT_GT (processor.getCycleProgress(), 0.0f);
}

// At mix 100 the block is the engine's output for the input stage's result, through the output stage.
TEST_F (ProcessorFrame, MixFullGivesTheEngineOutputThroughTheOutputStage)
{
    prepare();
    setParameter (processor, ParameterIDs::input, 5.0f);
    setParameter (processor, ParameterIDs::output, -3.0f);
    playHead.playing = true;
    playHead.bpm = 97.0;

    // The processor's own parameter values are copied into a second engine, prepared first as the
    // processor does. Running it on the same staged input must then give bit-identical wet
    // samples.
    MotionEngine reference;
    reference.prepare (sampleRate, blockSize, 2);
    reference.angle = processor.engine.angle.load();
    reference.divisionIndex = processor.engine.divisionIndex.load();
    reference.speedFreeMs = processor.engine.speedFreeMs.load();
    reference.speedSync = processor.engine.speedSync.load();
    reference.vol = processor.engine.vol.load();
    reference.pitch = processor.engine.pitch.load();
    reference.verb = processor.engine.verb.load();

    const auto inputGain = juce::Decibels::decibelsToGain (5.0f);
    const auto outputGain = juce::Decibels::decibelsToGain (-3.0f);

    for (int block = 0; block < 4; ++block)
    {
        const auto in = makeSignal();
        auto wet = in;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                wet.setSample (channel, i, inputStage (in.getSample (channel, i), inputGain));
        // 97 bpm and playing, as the play head reports them to the processor.
        reference.process (wet, 97.0f, true);

        const auto out = process (in);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (out.getSample (channel, i), TamselAudioProcessor::softClip (outputGain * wet.getSample (channel, i)))
                    << "block " << block << " channel " << channel << " sample " << i;
    }
}

// A tempo the host cannot really mean counts as no tempo; the engine then runs at 120 bpm.
TEST (ProcessorTempo, MissingOrUnusableHostTempoCountsAs120)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    // Covers NaN, both infinities, zero, a negative tempo, absurdly large and small tempos, and no
    // tempo at all. Each case uses a fresh processor, so one bad tempo cannot carry into the next.
    const juce::Optional<double> unusableTempos[] { nan, infinity, -infinity, 0.0, -90.0, 1.0e300, 1.0e-300, juce::nullopt };

    for (const auto& tempo : unusableTempos)
    {
        SCOPED_TRACE (tempo.hasValue() ? juce::String (*tempo) : juce::String ("no tempo"));
        TamselAudioProcessor processor;
        TestPlayHead playHead;
        playHead.playing = true;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        block.clear();

        // A usable 90 bpm is taken first, so the 120 that follows comes from the fallback and not
        // from a default left in place.
        playHead.bpm = 90.0;
        processor.processBlock (block, midi);
        EXPECT_FLOAT_EQ (processor.engine.bpm, 90.0f);

        playHead.bpm = tempo;
        processor.processBlock (block, midi);
        EXPECT_FLOAT_EQ (processor.engine.bpm, 120.0f);
    }
}

TEST_F (ProcessorFrame, NoPlayHeadOrNoPositionMeansStopped)
{
    prepare();
    playHead.playing = true;
    process (makeSignal());
    ASSERT_GT (processor.engine.cycleCounter, 0);

    // A play head without a position counts as stopped: the counter goes back to 0. Playing again
    // advances it, and removing the play head stops it once more.
    playHead.hasPosition = false;
    process (makeSignal());
    EXPECT_EQ (processor.engine.cycleCounter, 0);

    playHead.hasPosition = true;
    process (makeSignal());
    ASSERT_GT (processor.engine.cycleCounter, 0);

    processor.setPlayHead (nullptr);
    process (makeSignal());
    EXPECT_EQ (processor.engine.cycleCounter, 0);
}

TEST_F (ProcessorFrame, EmptyBlockStillReachesTheEngine)
{
    prepare();
    playHead.playing = true;
    process (makeSignal());
    ASSERT_GT (processor.engine.cycleCounter, 0);

    playHead.playing = false;
    // A buffer of zero samples still carries the stopped state to the engine, which resets its
    // counter.
    process (juce::AudioBuffer<float> (2, 0));
    EXPECT_EQ (processor.engine.cycleCounter, 0);
}

// A sample that is not a number enters as silence: it must not pass the input stage, where it
// would settle in the engine's filters, reverberator and delay lines.
TEST_F (ProcessorFrame, NotANumberInputEntersAsSilence)
{
    prepare();
    setParameter (processor, ParameterIDs::output, 6.0f);
    // Host stopped, so the output is the two stages alone: a NaN read as 0 stays 0 after both
    // clips. Sample 3 must stay non-zero, which shows that only the bad samples are silenced.
    playHead.playing = false;

    auto in = makeSignal (4);
    in.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    in.setSample (1, 2, -std::numeric_limits<float>::quiet_NaN());
    const auto out = process (in);

    EXPECT_EQ (out.getSample (0, 1), 0.0f);
    EXPECT_EQ (out.getSample (1, 2), 0.0f);
    EXPECT_NE (out.getSample (0, 3), 0.0f);
}

TEST_F (ProcessorFrame, NotANumberInputThenNormalBlocksGiveFiniteOutput)
{
    prepare();
    playHead.playing = true;

    auto poisoned = makeSignal();
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 20, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 21, std::numeric_limits<float>::infinity());
    // NaNs and an infinity are fed while the engine runs.
    process (poisoned);

    bool anyNonZero = false;
    // 40 blocks of 256 samples at 44.1 kHz, about 0.23 s of normal input. Every sample must be
    // finite and some must be non-zero: the engine's state must be neither poisoned nor left
    // silent.
    for (int block = 0; block < 40; ++block)
    {
        const auto out = process (makeSignal());
        for (int channel = 0; channel < out.getNumChannels(); ++channel)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (out.getSample (channel, i))) << "block " << block << " channel " << channel << " sample " << i;
                anyNonZero = anyNonZero || out.getSample (channel, i) != 0.0f;
            }
    }
    EXPECT_TRUE (anyNonZero);
}

TEST_F (ProcessorFrame, MidiBufferIsLeftAlone)
{
    prepare();
    // A note-on at sample 3: the processor must neither remove it nor add events.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    process (makeSignal());
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
}
