#include "editor/PluginEditor.h"

#include "BinaryData.h"

void RepaintTimer::timerCallback() { owner.repaint(); }

TamselAudioProcessorEditor::TamselAudioProcessorEditor (TamselAudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (p),
      apvts (state),
      audioProcessor (p),
      skinData (BinaryData::Tamsel_Skin_png),
      skinDataSize (BinaryData::Tamsel_Skin_pngSize)
{
    initializeControls();
    setSize (800, 500);
    repaintTimer = std::make_unique<RepaintTimer> (*this);
    repaintTimer->startTimer (8);
}

TamselAudioProcessorEditor::~TamselAudioProcessorEditor()
{
    // The look-and-feels are members declared after the controls, so they go first: every control
    // lets go of its look-and-feel before any of them is destroyed.
    for (auto* control : std::initializer_list<juce::Component*> {
             &inputSlider, &inputLabel, &mixSlider, &mixLabel, &outputSlider, &outputLabel,
             &angleSlider, &angleLabel, &speedBpmSlider, &speedBpmLabel, &speedFreeSlider, &speedFreeLabel,
             &syncButton,
             &volSlider, &volLabel, &pitchSlider, &pitchLabel, &verbSlider, &verbLabel })
        control->setLookAndFeel (nullptr);
}

void TamselAudioProcessorEditor::initializeControls()
{
    // Each font has its own typeface holder, filled by the first editor and kept for the life of
    // the library.
    const auto smallCaptionFont = []
    {
        static const juce::Typeface::Ptr regularTypeface = juce::Typeface::createSystemTypefaceFor (
            BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
        juce::Font font (regularTypeface);
        font.setHeight (13.0f);
        return font;
    }();

    const auto sliderCaptionFont = []
    {
        static const juce::Typeface::Ptr regularTypeface = juce::Typeface::createSystemTypefaceFor (
            BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
        juce::Font font (regularTypeface);
        font.setHeight (17.0f);
        return font;
    }();

    const auto bigCaptionFont = []
    {
        static const juce::Typeface::Ptr boldTypeface = juce::Typeface::createSystemTypefaceFor (
            BinaryData::DMSansBold_ttf, (size_t) BinaryData::DMSansBold_ttfSize);
        juce::Font font (boldTypeface);
        font.setHeight (18.0f);
        return font;
    }();

    // Shared tail of both slider kinds: cursor, child, attachment, then the caption callbacks, so
    // the value the attachment gives the slider triggers none of them.
    const auto finishSlider = [this] (juce::Slider& slider, const juce::String& parameterID,
                                      std::unique_ptr<SliderAttachment>& attachment)
    {
        slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (slider);
        attachment = std::make_unique<SliderAttachment> (apvts, parameterID, slider);
        slider.setValue (attachedValue (parameterID), juce::dontSendNotification);
        installSliderCallbacks (slider);
    };

    const auto setUpKnob = [&] (juce::Slider& knob, juce::LookAndFeel& style,
                                const juce::String& parameterID, std::unique_ptr<SliderAttachment>& attachment)
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setLookAndFeel (&style);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
        finishSlider (knob, parameterID, attachment);
    };

    const auto setUpHorizontalSlider = [&] (juce::Slider& slider, const juce::String& parameterID,
                                            std::unique_ptr<SliderAttachment>& attachment)
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
        slider.setLookAndFeel (&horizontalSliderLookAndFeel);
        slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::white);
        finishSlider (slider, parameterID, attachment);
    };

    const auto setUpLabel = [this] (juce::Label& label, const juce::String& caption,
                                    const juce::Font& font, juce::LookAndFeel& style)
    {
        label.setText (caption, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setHasFocusOutline (false);
        label.setEditable (true, false, false);
        label.setLookAndFeel (&style);
        addAndMakeVisible (label);
        installLabelCallbacks (label);
    };

    setUpKnob (angleSlider, largeRotaryLookAndFeel, ParameterIDs::angle, angleAttachment);
    setUpLabel (angleLabel, "ANGLE", bigCaptionFont, bigLabelLookAndFeel);

    setUpKnob (speedBpmSlider, largeRotaryLookAndFeel, ParameterIDs::speedBpm, speedBpmAttachment);
    setUpLabel (speedBpmLabel, "SPEED", bigCaptionFont, bigLabelLookAndFeel);

    setUpKnob (speedFreeSlider, largeRotaryLookAndFeel, ParameterIDs::speedFree, speedFreeAttachment);
    setUpLabel (speedFreeLabel, "SPEED", bigCaptionFont, bigLabelLookAndFeel);

    syncButton.setLookAndFeel (&syncButtonLookAndFeel);
    syncButton.setButtonText ("Sync");
    syncButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    syncButton.setToggleable (true);
    addAndMakeVisible (syncButton);
    speedSyncAttachment = std::make_unique<ButtonAttachment> (apvts, ParameterIDs::speedSync, syncButton);
    syncButton.setToggleState (attachedValue (ParameterIDs::speedSync) >= 0.5f, juce::dontSendNotification);
    applySpeedVisibility();
    syncButton.onStateChange = [this] { applySpeedVisibility(); };

    setUpKnob (volSlider, smallRotaryLookAndFeel, ParameterIDs::vol, volAttachment);
    setUpLabel (volLabel, "VOL", smallCaptionFont, smallLabelLookAndFeel);

    setUpKnob (pitchSlider, smallRotaryLookAndFeel, ParameterIDs::pitch, pitchAttachment);
    setUpLabel (pitchLabel, "PITCH", smallCaptionFont, smallLabelLookAndFeel);

    setUpKnob (verbSlider, smallRotaryLookAndFeel, ParameterIDs::verb, verbAttachment);
    setUpLabel (verbLabel, "VERB", smallCaptionFont, smallLabelLookAndFeel);

    setUpHorizontalSlider (inputSlider, ParameterIDs::input, inputAttachment);
    setUpLabel (inputLabel, "IN", sliderCaptionFont, bigLabelLookAndFeel);

    setUpHorizontalSlider (mixSlider, ParameterIDs::mix, mixAttachment);
    setUpLabel (mixLabel, "MIX", sliderCaptionFont, bigLabelLookAndFeel);

    setUpHorizontalSlider (outputSlider, ParameterIDs::output, outputAttachment);
    setUpLabel (outputLabel, "OUT", sliderCaptionFont, bigLabelLookAndFeel);
}

// An attachment gives its control the parameter's value at once only when it is made on the
// message thread. A Linux host builds the editor on its own thread before it attaches its run loop,
// while the framework's own thread is still the message thread: the attachment's first update
// then comes later, from that thread, after the callbacks are installed, and would run them (a
// speed label would open on a value instead of its caption). initializeControls gives each control
// this same value at once, without notification, so that the later update finds nothing to change.
float TamselAudioProcessorEditor::attachedValue (const juce::String& parameterID) const
{
    const auto& parameter = *apvts.getParameter (parameterID);
    return parameter.convertFrom0to1 (parameter.getValue());
}

void TamselAudioProcessorEditor::applySpeedVisibility()
{
    // Follows the switch rather than the tree's raw speedSync value: when speedSync changes on the
    // message thread from outside the editor, the attachment sets the switch before the tree holds
    // the new value, and the shown pair must agree with the switch.
    const bool synced = syncButton.getToggleState();
    speedBpmSlider.setVisible (synced);
    speedFreeSlider.setVisible (! synced);
    speedBpmLabel.setVisible (synced);
    speedFreeLabel.setVisible (! synced);
}

void TamselAudioProcessorEditor::resized()
{
    angleSlider.setBounds (55, 168, 100, 100);
    angleLabel.setBounds (56, 275, 100, 20);
    speedBpmSlider.setBounds (644, 168, 100, 100);
    speedBpmLabel.setBounds (645, 275, 100, 20);
    speedFreeSlider.setBounds (644, 168, 100, 100);
    speedFreeLabel.setBounds (645, 275, 100, 20);
    syncButton.setBounds (673, 302, 50, 20);

    // The small knobs stand 75 pixels apart, each over its label.
    volSlider.setBounds (306, 366, 37, 37);
    volLabel.setBounds (291, 404, 70, 20);
    pitchSlider.setBounds (381, 366, 37, 37);
    pitchLabel.setBounds (366, 404, 70, 20);
    verbSlider.setBounds (456, 366, 37, 37);
    verbLabel.setBounds (441, 404, 70, 20);

    inputSlider.setBounds (16, 455, 178, 15);
    inputLabel.setBounds (56, 473, 100, 20);
    mixSlider.setBounds (311, 455, 178, 15);
    mixLabel.setBounds (350, 473, 100, 20);
    outputSlider.setBounds (605, 455, 178, 15);
    outputLabel.setBounds (645, 473, 100, 20);
}
