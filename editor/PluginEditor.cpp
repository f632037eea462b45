#include "editor/PluginEditor.h"

// Placeholder: filled in by the editor work.
void RepaintTimer::timerCallback() { owner.repaint(); }

TamselAudioProcessorEditor::TamselAudioProcessorEditor (TamselAudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (p), apvts (state), audioProcessor (p)
{
    initializeControls();
    setSize (800, 500);
    repaintTimer = std::make_unique<RepaintTimer> (*this);
    repaintTimer->startTimer (8);
}

TamselAudioProcessorEditor::~TamselAudioProcessorEditor() = default;
void TamselAudioProcessorEditor::resized() {}
void TamselAudioProcessorEditor::initializeControls() {}
