#include "editor/PluginEditor.h"

// Placeholder: filled in by the look-and-feel work.
using Editor = TamselAudioProcessorEditor;

Editor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel() {}
void Editor::LargeRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float p, float a0, float a1, juce::Slider& s) { LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, p, a0, a1, s); }
juce::Slider::SliderLayout Editor::LargeRotarySliderLookAndFeel::getSliderLayout (juce::Slider& s) { return LookAndFeel_V2::getSliderLayout (s); }

Editor::SmallRotarySliderLookAndFeel::SmallRotarySliderLookAndFeel() {}
void Editor::SmallRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float p, float a0, float a1, juce::Slider& s) { LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, p, a0, a1, s); }
juce::Slider::SliderLayout Editor::SmallRotarySliderLookAndFeel::getSliderLayout (juce::Slider& s) { return LookAndFeel_V2::getSliderLayout (s); }

Editor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel() {}
void Editor::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float p, float mn, float mx, juce::Slider::SliderStyle st, juce::Slider& s) { LookAndFeel_V4::drawLinearSlider (g, x, y, w, h, p, mn, mx, st, s); }
int Editor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&) { return 15; }
juce::Slider::SliderLayout Editor::HorizontalSliderLookAndFeel::getSliderLayout (juce::Slider& s) { return LookAndFeel_V2::getSliderLayout (s); }

Editor::SyncButtonLookAndFeel::SyncButtonLookAndFeel() {}
void Editor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool h, bool d) { LookAndFeel_V4::drawToggleButton (g, b, h, d); }
void Editor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h, bool t, bool e, bool hi, bool d) { LookAndFeel_V4::drawTickBox (g, c, x, y, w, h, t, e, hi, d); }

Editor::BigLabelLookAndFeel::BigLabelLookAndFeel() {}
void Editor::BigLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int w, int h, juce::TextEditor& e) { LookAndFeel_V2::fillTextEditorBackground (g, w, h, e); }
void Editor::BigLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

Editor::SmallLabelLookAndFeel::SmallLabelLookAndFeel() {}
void Editor::SmallLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int w, int h, juce::TextEditor& e) { LookAndFeel_V2::fillTextEditorBackground (g, w, h, e); }
void Editor::SmallLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}
