#pragma once

#include "engine/MotionEngine.h"
#include "processor/ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's audio processor: owns the ten parameters and the motion engine, frames every block
// with the input and output stages around the engine, and saves and restores the parameters.
class TamselAudioProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    TamselAudioProcessor();
    ~TamselAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Progress through the engine's current cycle, 0 to 1 inclusive.
    float getCycleProgress() const noexcept
    {
        const auto counter = (float) engine.cycleCounter.load();
        const auto period = (float) engine.cyclePeriod.load();
        if (! (period > 0.0f))
            return 0.0f;
        return juce::jlimit (0.0f, 1.0f, counter / period);
    }

    // The cubic soft clipper of both gain stages: limits to ±1, bends by 1.5x - 0.5x³, limits again.
    // A value that is not a number passes through unchanged; the input stage deals with those.
    static float softClip (float x) noexcept;

    juce::AudioProcessorValueTreeState apvts;
    MotionEngine engine;

private:
    void updateParameters();
    void applyInputStage (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void applyOutputStage (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void keepFirstOfRepeatedAttributes (juce::ValueTree& restoredState) const;
    void readRestoredValues (juce::ValueTree& restoredState) const;
    void keepValuesOfParametersNotNamed (juce::ValueTree& restoredState) const;

    // The engine's working copy of each block, sized in prepareToPlay so that blocks up to the
    // prepared size need no allocation on the audio thread.
    juce::AudioBuffer<float> wetCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamselAudioProcessor)
};
