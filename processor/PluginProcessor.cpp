#include "processor/PluginProcessor.h"
#include "editor/PluginEditor.h"

// Placeholder: filled in by the processor work.
TamselAudioProcessor::TamselAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
}

TamselAudioProcessor::~TamselAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout TamselAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (auto* id : { &ParameterIDs::angle, &ParameterIDs::speedFree, &ParameterIDs::vol, &ParameterIDs::pitch,
                      &ParameterIDs::verb, &ParameterIDs::input, &ParameterIDs::mix, &ParameterIDs::output })
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { *id, 1 }, *id, 0.0f, 100.0f, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIDs::speedBpm, 1 }, ParameterIDs::speedBpm, juce::StringArray { "1/2" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::speedSync, 1 }, ParameterIDs::speedSync, true));
    return layout;
}

const juce::String TamselAudioProcessor::getName() const { return "Tamsel"; }
void TamselAudioProcessor::prepareToPlay (double sampleRate, int blockSize) { engine.prepare (sampleRate, blockSize, getTotalNumOutputChannels()); }
void TamselAudioProcessor::releaseResources() {}
void TamselAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
double TamselAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TamselAudioProcessor::acceptsMidi() const { return false; }
bool TamselAudioProcessor::producesMidi() const { return false; }
bool TamselAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* TamselAudioProcessor::createEditor() { return new TamselAudioProcessorEditor (*this, apvts); }
bool TamselAudioProcessor::hasEditor() const { return true; }
int TamselAudioProcessor::getNumPrograms() { return 1; }
int TamselAudioProcessor::getCurrentProgram() { return 0; }
void TamselAudioProcessor::setCurrentProgram (int) {}
const juce::String TamselAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : ""; }
void TamselAudioProcessor::changeProgramName (int, const juce::String&) {}
void TamselAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void TamselAudioProcessor::setStateInformation (const void*, int) {}
bool TamselAudioProcessor::isBusesLayoutSupported (const BusesLayout&) const { return true; }
void TamselAudioProcessor::parameterChanged (const juce::String&, float) { updateParameters(); }
void TamselAudioProcessor::updateParameters() {}
float TamselAudioProcessor::softClip (float x) noexcept { return x; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamselAudioProcessor();
}
