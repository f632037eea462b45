#include "editor/PluginEditor.h"

// Placeholder: filled in by the editor work.
void TamselAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
