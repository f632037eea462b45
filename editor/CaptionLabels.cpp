#include "editor/PluginEditor.h"

// Placeholder: filled in by the caption-label work.
juce::String TamselAudioProcessorEditor::getTempoDivisionName (float) const { return {}; }
juce::String TamselAudioProcessorEditor::formatFreeSpeed (float) const { return {}; }
void TamselAudioProcessorEditor::installSliderCallbacks (juce::Slider&) {}
void TamselAudioProcessorEditor::installLabelCallbacks (juce::Label&) {}
