/*
 * Checks through the VST 3 interfaces what audio buses a hosted instance offers and what it
 * processes. Each test makes its own instance with makeInstance() and asserts that it exists
 * before using it. The first test reads bus counts, bus information and speaker arrangement for
 * both directions from one table. The layout test tries four channel pairs on fresh instances and
 * runs a sine through each accepted one.
 */
#include "HostTestSupport.h"

#include "HostStrings.h"

#include <pluginterfaces/vst/vstspeaker.h>

using namespace Steinberg;
using namespace tamsel;
using namespace tamsel::hosttest;

TEST (Buses, OneStereoInputAndOneStereoOutputByDefault)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    auto& component = instance->component();

    // Both directions share every expectation but the name, which must equal the name that bus
    // reports.
    const struct
    {
        Vst::BusDirection direction;
        const char* name;
    } buses[] { { Vst::kInput, "Input" }, { Vst::kOutput, "Output" } };

    for (const auto& bus : buses)
    {
        SCOPED_TRACE (bus.name);
        // ASSERT, since the lookups below ask for bus index 0 and need exactly one audio bus
        // there.
        ASSERT_EQ (component.getBusCount (Vst::kAudio, bus.direction), 1);
        EXPECT_EQ (component.getBusCount (Vst::kEvent, bus.direction), 0);

        Vst::BusInfo info {};
        ASSERT_EQ (component.getBusInfo (Vst::kAudio, bus.direction, 0, info), kResultTrue);
        EXPECT_EQ (host::toUtf8 (info.name), bus.name);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (info.busType, Vst::kMain);
        EXPECT_NE (info.flags & Vst::BusInfo::kDefaultActive, 0u);

        Vst::SpeakerArrangement arrangement = 0;
        ASSERT_EQ (instance->processor().getBusArrangement (bus.direction, 0, arrangement), kResultTrue);
        EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo);
    }
}

TEST (Buses, AcceptsEqualMonoOrStereoLayoutsOnly)
{
    // Only equal counts are accepted, mono to mono and stereo to stereo; the mixed pairs are
    // refused.
    const struct
    {
        int inputs, outputs;
        bool accepted;
    } layouts[] {
        { 1, 1, true },
        { 2, 2, true },
        { 1, 2, false },
        { 2, 1, false },
    };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (std::to_string (layout.inputs) + " in, " + std::to_string (layout.outputs) + " out");

        // A fresh instance for each row, so each layout is tried from the default and not after
        // the previous row's layout.
        auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->setLayout (layout.inputs, layout.outputs), layout.accepted);

        if (layout.accepted)
        {
            // An accepted layout is the one that then processes.
            EXPECT_EQ (instance->numInputChannels(), layout.inputs);
            EXPECT_EQ (instance->numOutputChannels(), layout.outputs);
            ASSERT_TRUE (instance->prepare (44100.0, 64));

            // 256 samples of a 440 Hz sine at half amplitude are processed in four blocks of 64;
            // one output channel is expected for each output of the layout.
            const auto output = process (*instance, sine (layout.inputs, 256, 440.0, 44100.0, 0.5f), 64, {});
            EXPECT_EQ (output.size(), static_cast<std::size_t> (layout.outputs));
        }
    }
}

TEST (Buses, ProcessesSingleFloatsWithoutLatencyOrTail)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    auto& processor = instance->processor();

    EXPECT_EQ (processor.canProcessSampleSize (Vst::kSample32), kResultTrue);
    // Only 32-bit samples are processed; a request for 64-bit is refused.
    EXPECT_EQ (processor.canProcessSampleSize (Vst::kSample64), kResultFalse);

    ASSERT_TRUE (instance->prepare (48000.0, 512));
    EXPECT_EQ (processor.getLatencySamples(), 0u);
    EXPECT_EQ (processor.getTailSamples(), Vst::kNoTail);
}
