// Restores arbitrary bytes as the plug-in's state, the way a host hands back a damaged or foreign
// project: every parameter must stay finite and inside its range, the engine must hold the restored
// values and play them without a non-finite or out-of-range sample, and the state saved afterwards
// must restore to the same values, both into the same instance and into a new one. That state, and
// the one saved once every parameter has moved to a value with a long text, must pass the
// restore's screen and round trip.
//
// Each input is tried as given and with its length field made to cover the rest of the input.

#include "tests/fuzz/FuzzTarget.h"
#include "processor/PluginProcessor.h"
#include "processor/state/StateBlob.h"
#include "tests/stress/HostSimulation.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    [[noreturn]] void fail (const char* what, const juce::String& detail)
    {
        std::fprintf (stderr, "state fuzzer: %s: %s\n", what, detail.toRawUTF8());
        std::abort();
    }

    // A processor as an active host instance has it: prepared, with a playing transport.
    struct ActiveProcessor
    {
        ActiveProcessor()
        {
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (44100.0, 64);
        }

        ~ActiveProcessor() { processor.setPlayHead (nullptr); }

        HostSimulation::PlayHead playHead; // playing at 120 bpm
        TamselAudioProcessor processor;
    };

    std::vector<float> rawValues (TamselAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (processor.apvts.getRawParameterValue (ranged->paramID)->load());
        return values;
    }

    void checkParameters (TamselAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                fail ("parameter without a range", parameter->getName (64));

            const auto raw = processor.apvts.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();
            if (! std::isfinite (raw) || raw < range.start || raw > range.end)
                fail ("raw value outside its range", ranged->paramID + " = " + juce::String (raw));

            const auto normalised = parameter->getValue();
            if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
                fail ("normalised value outside 0..1", ranged->paramID + " = " + juce::String (normalised));
        }
    }

    // The engine holds the tree's values, converted as the processor copies them.
    void checkEngine (TamselAudioProcessor& processor)
    {
        auto raw = [&processor] (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); };
        const auto& engine = processor.engine;
        const bool same = engine.angle.load() == raw (ParameterIDs::angle)
                       && engine.divisionIndex.load() == (int) raw (ParameterIDs::speedBpm)
                       && engine.speedFreeMs.load() == raw (ParameterIDs::speedFree)
                       && engine.speedSync.load() == (raw (ParameterIDs::speedSync) != 0.0f)
                       && engine.vol.load() == raw (ParameterIDs::vol)
                       && engine.pitch.load() == raw (ParameterIDs::pitch)
                       && engine.verb.load() == raw (ParameterIDs::verb)
                       && engine.inputDb.load() == raw (ParameterIDs::input)
                       && engine.mix.load() == raw (ParameterIDs::mix)
                       && engine.outputDb.load() == raw (ParameterIDs::output);
        if (! same)
            fail ("engine fields differ from the restored parameters", {});
    }

    void checkPlays (TamselAudioProcessor& processor)
    {
        juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), 64);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (channel, i, std::sin (0.05f * (float) i));

        juce::MidiBuffer midi;
        processor.processBlock (block, midi);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (const auto x = block.getSample (channel, i); ! std::isfinite (x) || std::abs (x) > 1.0f)
                    fail ("output sample not finite or beyond full scale", juce::String (x));
    }

    // Which parameters differ, and the saved document, for a failure message.
    juce::String describeDifference (TamselAudioProcessor& processor, const std::vector<float>& expected,
                                     const juce::MemoryBlock& saved)
    {
        juce::String text;
        const auto actual = rawValues (processor);
        for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
            if (actual[i] != expected[i])
                text << processor.getParameters()[(int) i]->getName (32) << " " << expected[i] << " -> " << actual[i] << "; ";

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
            text << "saved: " << xml->toString (juce::XmlElement::TextFormat().singleLine());
        return text;
    }

    // A restore of the saved state would take it.
    void checkTaken (const juce::MemoryBlock& saved, const char* what)
    {
        const auto xml = parseStateBlob (saved.getData(), (int) saved.getSize());
        if (xml == nullptr || ! savedStateIsTaken (juce::ValueTree::fromXml (*xml)))
            fail (what, saved.toString());
    }

    // Every parameter moved to a value whose text is about as long as the parameter tree writes.
    void moveEveryParameter (TamselAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.0123456789f);
    }

    void checkRestore (const void* data, size_t size)
    {
        ActiveProcessor first;
        first.processor.setStateInformation (data, (int) size);
        checkParameters (first.processor);
        checkEngine (first.processor);
        checkPlays (first.processor);

        const auto restored = rawValues (first.processor);
        juce::MemoryBlock saved;
        first.processor.getStateInformation (saved);

        checkTaken (saved, "a state saved after a restore would not be taken");

        first.processor.setStateInformation (saved.getData(), (int) saved.getSize());
        if (rawValues (first.processor) != restored)
            fail ("restoring its own saved state changed the instance", describeDifference (first.processor, restored, saved));

        ActiveProcessor second;
        second.processor.setStateInformation (saved.getData(), (int) saved.getSize());
        checkParameters (second.processor);
        if (rawValues (second.processor) != restored)
            fail ("the saved state restores to other values in a new instance", describeDifference (second.processor, restored, saved));

        moveEveryParameter (first.processor);
        juce::MemoryBlock savedAfterChanges;
        first.processor.getStateInformation (savedAfterChanges);
        checkTaken (savedAfterChanges, "a state saved after a restore and a change of every parameter would not be taken");
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startJuceForTheWholeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkAsGivenAndWhole (data, size, checkRestore);
    return 0;
}
