#include "processor/PluginProcessor.h"
#include "processor/NumberText.h"
#include "processor/state/StateBlob.h"
#include "editor/PluginEditor.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
    constexpr double tempoWithoutHost = 120.0;
    const juce::Identifier stateType { "PARAMETERS" };
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    juce::StringArray divisionNames()
    {
        return { "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T", "1/16",
                 "1/16 D", "1/8 T",  "1/8",  "1/8 D",  "1/4 T",  "1/4",  "1/4 D",  "1/2 T",
                 "1/2",    "1/2 D",  "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                          float minimum, float maximum, float interval,
                                                          float skew, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> { minimum, maximum, interval, skew },
                                                            defaultValue,
                                                            juce::AudioParameterFloatAttributes {}
                                                                .withValueFromStringFunction (NumberText::toFloat));
    }

    // A value typed for the switch, as the framework's default reads it, but for the number: the
    // framework negates it as an int, undefined for "-2147483648". Read in 32 unsigned bits, it
    // is nonzero exactly when the framework's int is.
    bool switchFromText (const juce::String& text)
    {
        static const juce::StringArray onTexts { TRANS ("on"), TRANS ("yes"), TRANS ("true") };
        static const juce::StringArray offTexts { TRANS ("off"), TRANS ("no"), TRANS ("false") };

        const auto lowercaseText = text.toLowerCase();
        if (onTexts.contains (lowercaseText))
            return true;
        if (offTexts.contains (lowercaseText))
            return false;

        return juce::CharacterFunctions::getIntValue<juce::uint32> (text.getCharPointer()) != 0;
    }

    // The gain of a decibel field, worked out again only when the field has changed since the last sample.
    struct GainFromDecibels
    {
        float operator() (float decibels) noexcept
        {
            if (decibels != lastDecibels)
            {
                lastDecibels = decibels;
                gain = juce::Decibels::decibelsToGain (decibels);
            }
            return gain;
        }

        float lastDecibels = 0.0f;
        float gain = 1.0f;
    };

    // A tempo that is missing, not finite or not above 0 (also once narrowed to single precision,
    // where a huge finite tempo becomes infinite) counts as no tempo.
    float tempoFrom (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
    {
        if (position.hasValue())
        {
            if (const auto hostBpm = position->getBpm(); hostBpm.hasValue())
            {
                const auto bpm = (float) *hostBpm;
                if (std::isfinite (bpm) && bpm > 0.0f)
                    return bpm;
            }
        }
        return (float) tempoWithoutHost;
    }
}

TamselAudioProcessor::TamselAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    for (auto* id : ParameterIDs::inLayoutOrder)
        apvts.addParameterListener (*id, this);
}

TamselAudioProcessor::~TamselAudioProcessor()
{
    for (auto* id : ParameterIDs::inLayoutOrder)
        apvts.removeParameterListener (*id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout TamselAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat (ParameterIDs::angle, ParameterNames::angle, 0.0f, 360.0f, 1.0f, 1.0f, 45.0f),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIDs::speedBpm, 1 },
                                                              ParameterNames::speedBpm, divisionNames(), 16,
                                                              juce::AudioParameterChoiceAttributes {}),
                makeFloat (ParameterIDs::speedFree, ParameterNames::speedFree, 200.0f, 10000.0f, 1.0f, 0.4f, 1000.0f),
                std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::speedSync, 1 },
                                                            ParameterNames::speedSync, true,
                                                            juce::AudioParameterBoolAttributes {}
                                                                .withValueFromStringFunction (switchFromText)),
                makeFloat (ParameterIDs::vol, ParameterNames::vol, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f),
                makeFloat (ParameterIDs::pitch, ParameterNames::pitch, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f),
                makeFloat (ParameterIDs::verb, ParameterNames::verb, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f),
                makeFloat (ParameterIDs::input, ParameterNames::input, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f),
                makeFloat (ParameterIDs::mix, ParameterNames::mix, 0.0f, 100.0f, 0.01f, 1.0f, 100.0f),
                makeFloat (ParameterIDs::output, ParameterNames::output, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f));

    return layout;
}

const juce::String TamselAudioProcessor::getName() const { return "Tamsel"; }

void TamselAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
    wetCopy.setSize (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                     juce::jmax (0, maximumExpectedSamplesPerBlock));
    updateParameters();
}

void TamselAudioProcessor::releaseResources() {}

void TamselAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputChannels = getTotalNumInputChannels();
    const auto numOutputChannels = getTotalNumOutputChannels();
    const auto numChannels = juce::jmin (numOutputChannels, buffer.getNumChannels());

    for (auto channel = numInputChannels; channel < numChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* hostPlayHead = getPlayHead())
        position = hostPlayHead->getPosition();

    const auto bpm = tempoFrom (position);

    applyInputStage (buffer, numChannels);
    wetCopy.makeCopyOf (buffer, true);

    const auto hostPlaying = position.hasValue() && position->getIsPlaying();
    engine.process (wetCopy, bpm, hostPlaying);

    applyOutputStage (buffer, numChannels);
}

void TamselAudioProcessor::applyInputStage (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    GainFromDecibels inputGain;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // One not-a-number sample would otherwise settle in the engine's filters, reverberator
            // and delay lines and silence the instance until it is prepared again.
            const auto sample = std::isnan (samples[i]) ? 0.0f : samples[i];
            samples[i] = softClip (inputGain (engine.inputDb) * sample);
        }
    }
}

void TamselAudioProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    GainFromDecibels outputGain;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto* wet = wetCopy.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto wetShare = engine.mix / 100.0f;
            const auto blend = (1.0f - wetShare) * samples[i] + wetShare * wet[i];
            samples[i] = softClip (outputGain (engine.outputDb) * blend);
        }
    }
}

float TamselAudioProcessor::softClip (float x) noexcept
{
    const auto limited = (double) juce::jlimit (-1.0f, 1.0f, x);
    const auto bent = (float) (1.5 * limited - 0.5 * limited * limited * limited);
    return juce::jlimit (-1.0f, 1.0f, bent);
}

double TamselAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TamselAudioProcessor::acceptsMidi() const { return false; }
bool TamselAudioProcessor::producesMidi() const { return false; }
bool TamselAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TamselAudioProcessor::createEditor() { return new TamselAudioProcessorEditor (*this, apvts); }
bool TamselAudioProcessor::hasEditor() const { return true; }

// A single program. Hosts are shown a program list whenever there is one, so it carries a name.
int TamselAudioProcessor::getNumPrograms() { return 1; }
int TamselAudioProcessor::getCurrentProgram() { return 0; }
void TamselAudioProcessor::setCurrentProgram (int) {}
const juce::String TamselAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : ""; }
void TamselAudioProcessor::changeProgramName (int, const juce::String&) {}

void TamselAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TamselAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlob (data, sizeInBytes);

    // The root tag matches in any mix of capitals (compared directly rather than through
    // hasTagName, which asserts on a case-only difference).
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto restoredState = juce::ValueTree::fromXml (*xml);
    keepFirstOfRepeatedAttributes (restoredState);
    readRestoredValues (restoredState);
    keepValuesOfParametersNotNamed (restoredState);

    // Were the state saved from this one, now or after any change of the parameters, not taken by
    // a restore, the instance would hold what its project could not restore: such a document is
    // ignored as well.
    if (! savedStateIsTaken (restoredState))
        return;

    apvts.replaceState (restoredState);
}

// The framework writes one attribute of each name, in the first one's place with the last one's
// value. A child of the root that repeats an attribute would so be read one way and saved another,
// and its saved state restore differently: a parameter's repeated "value", or an "id" whose last
// occurrence names a parameter, unlike its first. Only the first of each is kept. Names are pooled,
// so each name's text is one address: a child without a repeat costs one pass. A child with one
// is rebuilt through the framework's property set, which looks each name up among the child's
// properties: at most 64 of them (XmlTextScreen::maximumAttributesPerElement).
void TamselAudioProcessor::keepFirstOfRepeatedAttributes (juce::ValueTree& restoredState) const
{
    for (auto child : restoredState)
    {
        std::unordered_set<const void*> names;
        std::vector<std::pair<juce::Identifier, juce::var>> firstOfEach;
        for (int i = 0; i < child.getNumProperties(); ++i)
            if (const auto name = child.getPropertyName (i); names.insert (name.getCharPointer().getAddress()).second)
                firstOfEach.emplace_back (name, juce::var());

        if ((int) firstOfEach.size() == child.getNumProperties())
            continue;

        for (auto& [name, value] : firstOfEach)
            value = child.getProperty (name);

        child.removeAllProperties (nullptr);
        for (const auto& [name, value] : firstOfEach)
            child.setProperty (name, value, nullptr);
    }
}

// Reads each parameter's restored "value" before the parameter tree does:
// - one whose exponent the framework's number reader would overflow on ("1e4294967297") is
//   replaced by the number it stands for, an infinity or a zero, so that the tree, which reads
//   the value again on every flush, never reads that text and saves the number instead;
// - one that reads as not-a-number is removed: it would make the parameter, and from it the
//   engine's cycle length, not-a-number. Without the attribute the parameter takes its default.
// Every other text stays as it was, and is saved unchanged until the parameter changes.
void TamselAudioProcessor::readRestoredValues (juce::ValueTree& restoredState) const
{
    for (auto child : restoredState)
    {
        if (apvts.getParameter (child.getProperty (idProperty).toString()) == nullptr)
            continue;

        const auto* value = child.getPropertyPointer (valueProperty);
        if (value == nullptr)
            continue;

        const auto text = value->toString();
        auto position = text.getCharPointer();

        if (const auto number = NumberText::readWhereTheFrameworkWouldOverflow (position))
            child.setProperty (valueProperty, *number, nullptr);
        else if (std::isnan (text.getDoubleValue()))
            child.removeProperty (valueProperty, nullptr);
    }
}

// The parameter tree gives each parameter that the restored document does not name a new child
// with only its "id", which would set that parameter to its default and, had it been at its
// default already, leave it without a "value" in the next save. A child holding the parameter's
// current value, appended here in ascending ID order as the tree would, keeps the value and saves it.
void TamselAudioProcessor::keepValuesOfParametersNotNamed (juce::ValueTree& restoredState) const
{
    juce::StringArray unnamedIDs;
    for (auto* id : ParameterIDs::inLayoutOrder)
        if (! restoredState.getChildWithProperty (idProperty, *id).isValid())
            unnamedIDs.add (*id);

    unnamedIDs.sort (false);

    for (const auto& id : unnamedIDs)
    {
        juce::ValueTree child { parameterType };
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, apvts.getRawParameterValue (id)->load(), nullptr);
        restoredState.appendChild (child, nullptr);
    }
}

bool TamselAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void TamselAudioProcessor::parameterChanged (const juce::String&, float) { updateParameters(); }

// Copies all ten current values, read from the tree, into the engine. Only the division index
// (truncated) and the sync switch (non-zero is on) are converted; the consumers scale the rest.
// A value that is not a number (the framework's float parameters pass a host's not-a-number
// normalised value on unchanged) leaves its field as it was: in the engine it would settle in the
// filters for good.
void TamselAudioProcessor::updateParameters()
{
    const auto copy = [this] (const juce::String& id, auto& field, auto convert)
    {
        const auto value = apvts.getRawParameterValue (id)->load();
        if (! std::isnan (value))
            field = convert (value);
    };
    const auto unchanged = [] (float value) { return value; };

    copy (ParameterIDs::angle, engine.angle, unchanged);
    copy (ParameterIDs::speedBpm, engine.divisionIndex, [] (float value) { return (int) value; });
    copy (ParameterIDs::speedFree, engine.speedFreeMs, unchanged);
    copy (ParameterIDs::speedSync, engine.speedSync, [] (float value) { return value != 0.0f; });
    copy (ParameterIDs::vol, engine.vol, unchanged);
    copy (ParameterIDs::pitch, engine.pitch, unchanged);
    copy (ParameterIDs::verb, engine.verb, unchanged);
    copy (ParameterIDs::input, engine.inputDb, unchanged);
    copy (ParameterIDs::mix, engine.mix, unchanged);
    copy (ParameterIDs::output, engine.outputDb, unchanged);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamselAudioProcessor();
}
