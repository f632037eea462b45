/*
 * Checks what a new processor tells the host about its ten parameters, how typed and normalised
 * values land on each parameter's grid, which bus layouts it accepts, and how parameter values
 * reach the engine. Each test builds its own TamselAudioProcessor and reads values back through
 * the tree's raw values, the parameter objects or the engine's fields, so the tests share no
 * state. The table of defaults below drives the first test, and its order is the order of
 * getParameters().
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Expected defaults of one parameter, in its own units, as a normalised value and as the
    // host's text.
    struct ParameterDefault
    {
        // Bound by reference to an ID string that lives as long as the program, so the table holds
        // no copies of the IDs.
        const juce::String& id;
        const char* name;
        // Default in the parameter's own units, compared with the tree's raw value.
        float value;
        // Default as the host sees it, in 0 to 1; for example angle 45 of a 0 to 360 range gives
        // 45 / 360 = 0.125, and speedBpm choice 16 of 22 gives 16 / 21.
        float normalised;
        // Text that getCurrentValueAsText must give at the default, so "Speed BPM" reads as its
        // choice name "1/2" and "Speed Sync" as "On".
        const char* hostText;
    };

    // Layout order, which is also the host's parameter order.
    const ParameterDefault parameterDefaults[] {
        { ParameterIDs::angle,     "Angle",      45.0f,   0.125f,         "45" },
        { ParameterIDs::speedBpm,  "Speed BPM",  16.0f,   16.0f / 21.0f,  "1/2" },
        { ParameterIDs::speedFree, "Speed Free", 1000.0f, 0.3671f,        "1000" },
        { ParameterIDs::speedSync, "Speed Sync", 1.0f,    1.0f,           "On" },
        { ParameterIDs::vol,       "Vol",        50.0f,   0.5f,           "50.00" },
        { ParameterIDs::pitch,     "Pitch",      50.0f,   0.5f,           "50.00" },
        { ParameterIDs::verb,      "Verb",       50.0f,   0.5f,           "50.00" },
        { ParameterIDs::input,     "Input",      0.0f,    0.5f,           "0.00" },
        { ParameterIDs::mix,       "Mix",        100.0f,  1.0f,           "100.00" },
        { ParameterIDs::output,    "Output",     0.0f,    0.5f,           "0.00" },
    };
}

// Index i of getParameters() must be the parameter in row i of the table, so the host's order
// follows the layout.
TEST (ProcessorParameters, NewInstanceListsTheTenParametersInLayoutOrderAtTheirDefaults)
{
    TamselAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Checked before the loop, so that indexing ten rows cannot run past the processor's list.
    ASSERT_EQ (parameters.size(), 10);

    for (int index = 0; index < 10; ++index)
    {
        const auto& expected = parameterDefaults[index];
        SCOPED_TRACE (expected.id);

        // Every parameter must be ranged, since its normalised value, default and text are read
        // through that interface.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        // The host's parameter object and the tree's must be one and the same object, not just
        // equal in value.
        EXPECT_EQ (parameter, processor.apvts.getParameter (expected.id));
        EXPECT_EQ (parameter->paramID, expected.id);
        // Up to 100 characters are asked for, so a shortened name would show as a failure rather
        // than pass.
        EXPECT_EQ (parameter->getName (100), expected.name);
        // Version hint 1 on each parameter, as the host keys parameter identity on it.
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_TRUE (parameter->isAutomatable());

        // The raw value is the tree's value in the parameter's own units.
        EXPECT_FLOAT_EQ (rawValue (processor, expected.id), expected.value);
        // A tolerance of 1e-4 covers speedFree, whose default of 1000 sits at about 0.3671 on its
        // skewed range.
        EXPECT_NEAR (parameter->getValue(), expected.normalised, 1.0e-4);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.normalised, 1.0e-4);
        // Text is compared exactly, which fixes the number of decimals each parameter shows.
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.hostText);
    }
}

// Only the exact spelling "speedBpm" finds the parameter; other capitalisations give null.
TEST (ProcessorParameters, IDsAreCaseSensitive)
{
    TamselAudioProcessor processor;
    EXPECT_EQ (processor.apvts.getParameter ("speedbpm"), nullptr);
    EXPECT_EQ (processor.apvts.getParameter ("SpeedBpm"), nullptr);
    EXPECT_NE (processor.apvts.getParameter ("speedBpm"), nullptr);
}

// The 22 choice names in index order: index 16 is "1/2" (the default) and index 14 is "1/4 D", as
// the grid tests below rely on.
TEST (ProcessorParameters, DivisionNamesAreTheChoicesOfSpeedBpmInIndexOrder)
{
    TamselAudioProcessor processor;
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (ParameterIDs::speedBpm));
    ASSERT_NE (choice, nullptr);

    const juce::StringArray expected { "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T", "1/16",
                                       "1/16 D", "1/8 T",  "1/8",  "1/8 D",  "1/4 T",  "1/4",  "1/4 D",  "1/2 T",
                                       "1/2",    "1/2 D",  "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    EXPECT_EQ (choice->choices, expected);
}

// Values given in real units (typed in the host) and normalised values from the host land on
// the parameter's grid inside its range.
TEST (ProcessorParameters, ValuesSnapToTheGridInsideTheRange)
{
    // A typed text and the raw value expected after it is turned into a normalised value and set.
    struct Case { const juce::String& id; const char* typed; float expected; };
    // Out-of-range texts clamp: angle "400" gives 360, input "12.5" gives 12 and speedFree "100"
    // gives 200. In-range ones round to the grid: vol "33.333" gives 33.33 and output "-3.504"
    // gives -3.5. Texts with huge exponents end at the range's ends.
    const Case typedCases[] {
        { ParameterIDs::angle,     "45.4",   45.0f },
        { ParameterIDs::angle,     "400",    360.0f },
        { ParameterIDs::angle,     "1e-4294967294", 0.0f },
        { ParameterIDs::vol,       "33.333", 33.33f },
        { ParameterIDs::input,     "12.5",   12.0f },
        { ParameterIDs::input,     "-1e4294967297", -12.0f },
        { ParameterIDs::output,    "-3.504", -3.5f },
        { ParameterIDs::speedFree, "100",    200.0f },
        { ParameterIDs::speedBpm,  "1/4 D",  14.0f },
        { ParameterIDs::speedSync, "off",    0.0f },
        { ParameterIDs::speedSync, "-2147483648", 1.0f },
        { ParameterIDs::speedSync, "4294967296",  0.0f },
    };

    // One instance for all cases, so each case must set its own parameter fully rather than rely
    // on the default.
    TamselAudioProcessor processor;

    for (const auto& c : typedCases)
    {
        SCOPED_TRACE (c.id + " typed as " + c.typed);
        auto* parameter = processor.apvts.getParameter (c.id);
        // getValueForText does the parsing, clamping and snapping; setValueNotifyingHost then sets
        // the result as a host would.
        parameter->setValueNotifyingHost (parameter->getValueForText (c.typed));
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.expected);
    }

    // A normalised value from the host and the raw value expected after it.
    struct NormalisedCase { const juce::String& id; float normalised; float expected; };
    // speedFree 0.5 lands at 1932, well above the midpoint of its range, which shows the range is
    // skewed. speedBpm 0.76 times 21 is 15.96, which rounds to choice 16. speedSync switches at
    // 0.5: 0.49 is off and 0.5 is on.
    const NormalisedCase normalisedCases[] {
        { ParameterIDs::speedFree, 0.5f,  1932.0f },
        { ParameterIDs::speedBpm,  0.76f, 16.0f },
        { ParameterIDs::speedSync, 0.49f, 0.0f },
        { ParameterIDs::speedSync, 0.5f,  1.0f },
    };

    for (const auto& c : normalisedCases)
    {
        SCOPED_TRACE (c.id + " at normalised " + juce::String (c.normalised));
        processor.apvts.getParameter (c.id)->setValueNotifyingHost (c.normalised);
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.expected);
    }

    // Output was last set from "-3.504" above, so its text shows the snapped value with two
    // decimals.
    EXPECT_EQ (processor.apvts.getParameter (ParameterIDs::output)->getCurrentValueAsText(), "-3.50");
}

// Of the cases below, only a mono input with a mono output, or a stereo input with a stereo
// output, is accepted.
TEST (ProcessorParameters, LayoutRuleAcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    // One layout with its input and output buses, and whether the processor should accept it.
    struct Case { const char* name; juce::Array<Set> inputs; juce::Array<Set> outputs; bool accepted; };
    const Case cases[] {
        { "mono to mono",             { Set::mono() },                 { Set::mono() },                 true },
        { "stereo to stereo",         { Set::stereo() },               { Set::stereo() },               true },
        { "mono to stereo",           { Set::mono() },                 { Set::stereo() },               false },
        { "stereo to mono",           { Set::stereo() },               { Set::mono() },                 false },
        { "LCR to LCR",               { Set::createLCR() },            { Set::createLCR() },            false },
        { "quadraphonic to quad",     { Set::quadraphonic() },         { Set::quadraphonic() },         false },
        { "disabled input, stereo",   { Set::disabled() },             { Set::stereo() },               false },
        { "no input bus, stereo",     {},                              { Set::stereo() },               false },
        { "stereo, no output bus",    { Set::stereo() },               {},                              false },
        { "disabled both",            { Set::disabled() },             { Set::disabled() },             false },
    };

    TamselAudioProcessor processor;

    for (const auto& c : cases)
    {
        // The layout is built by hand, so empty bus lists (no bus at all) can be tested alongside
        // disabled buses.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }
}

// Any single parameter change copies every current value into the engine, not just the one that
// changed.
TEST (ProcessorParameters, AnyParameterChangeCopiesAllTenCurrentValuesIntoTheEngine)
{
    TamselAudioProcessor processor;

    // Construction copies nothing: the engine still has its own free cycle time.
    EXPECT_FLOAT_EQ (processor.engine.speedFreeMs, 500.0f);

    // Setting angle also copies speedFree's default of 1000, replacing the engine's own starting
    // value of 500.
    setParameter (processor, ParameterIDs::angle, 90.0f);
    EXPECT_FLOAT_EQ (processor.engine.angle, 90.0f);
    EXPECT_FLOAT_EQ (processor.engine.speedFreeMs, 1000.0f);

    // Values are given in real units; for speedBpm this is choice index 5, which the engine keeps
    // as divisionIndex 5.
    setParameter (processor, ParameterIDs::speedBpm, 5.0f);
    setParameter (processor, ParameterIDs::speedFree, 3000.0f);
    setParameter (processor, ParameterIDs::speedSync, 0.0f);
    setParameter (processor, ParameterIDs::vol, 12.5f);
    setParameter (processor, ParameterIDs::pitch, 70.0f);
    setParameter (processor, ParameterIDs::verb, 80.25f);
    setParameter (processor, ParameterIDs::input, -6.0f);
    setParameter (processor, ParameterIDs::mix, 25.0f);
    setParameter (processor, ParameterIDs::output, 3.0f);

    const auto& engine = processor.engine;
    EXPECT_FLOAT_EQ (engine.angle, 90.0f);
    EXPECT_EQ (engine.divisionIndex, 5);
    EXPECT_FLOAT_EQ (engine.speedFreeMs, 3000.0f);
    EXPECT_FALSE (engine.speedSync);
    EXPECT_FLOAT_EQ (engine.vol, 12.5f);
    EXPECT_FLOAT_EQ (engine.pitch, 70.0f);
    EXPECT_FLOAT_EQ (engine.verb, 80.25f);
    EXPECT_FLOAT_EQ (engine.inputDb, -6.0f);
    EXPECT_FLOAT_EQ (engine.mix, 25.0f);
    EXPECT_FLOAT_EQ (engine.outputDb, 3.0f);

    // Sync is switched back on before the division is set, to show the index still follows while
    // sync is on.
    setParameter (processor, ParameterIDs::speedSync, 1.0f);
    setParameter (processor, ParameterIDs::speedBpm, 16.0f);
    EXPECT_TRUE (processor.engine.speedSync);
    EXPECT_EQ (processor.engine.divisionIndex, 16);
}

// prepareToPlay copies the current values too: speedFreeMs is 1000 without any parameter change.
TEST (ProcessorParameters, PrepareToPlayPreparesTheEngineAndCopiesTheCurrentValues)
{
    TamselAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    EXPECT_FLOAT_EQ (processor.engine.speedFreeMs, 1000.0f);

    // A second prepare with another rate must update the engine's sampleRate and still hold the
    // parameter values.
    processor.prepareToPlay (48000.0, 256);
    EXPECT_FLOAT_EQ (processor.engine.sampleRate, 48000.0f);
    EXPECT_FLOAT_EQ (processor.engine.speedFreeMs, 1000.0f);
    EXPECT_FLOAT_EQ (processor.engine.mix, 100.0f);
}

// getCycleProgress is cycleCounter divided by cyclePeriod, clamped to 0 to 1.
TEST (ProcessorParameters, CycleProgressStaysWithinZeroAndOne)
{
    TamselAudioProcessor processor;
    // A new instance reads 0 before any processing.
    EXPECT_EQ (processor.getCycleProgress(), 0.0f);

    // 22050 of 44100 gives 0.5; 50000 of 44100 clamps to 1; a zero or negative period gives 0
    // instead of dividing.
    struct Case { int counter; int period; float expected; };
    const Case cases[] {
        { 0,     44100, 0.0f },
        { 22050, 44100, 0.5f },
        { 44100, 44100, 1.0f },
        { 50000, 44100, 1.0f },
        { 10,    0,     0.0f },
        { 10,    -5,    0.0f },
    };

    for (const auto& c : cases)
    {
        // The engine's counters are written directly, so no audio has to run to reach each state.
        processor.engine.cycleCounter = c.counter;
        processor.engine.cyclePeriod = c.period;
        EXPECT_FLOAT_EQ (processor.getCycleProgress(), c.expected) << c.counter << " of " << c.period;
    }
}

// Fixed host-facing answers: no MIDI, an editor, no tail, one program named "Default", and a
// stereo bus named "Input" and one named "Output".
TEST (ProcessorParameters, FixedAnswersToTheHost)
{
    TamselAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tamsel");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // Any program index other than 0 gets an empty name.
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}
