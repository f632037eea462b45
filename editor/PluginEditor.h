#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Asks its owner for a full repaint on every tick.
class RepaintTimer : public juce::Timer
{
public:
    explicit RepaintTimer (juce::Component& ownerToRepaint) : owner (ownerToRepaint) {}
    void timerCallback() override;

private:
    juce::Component& owner;
};

class TamselAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    TamselAudioProcessorEditor (TamselAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~TamselAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    // Look-and-feels. Each sets its colours in its constructor.
    class LargeRotarySliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LargeRotarySliderLookAndFeel();
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                               juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    class SmallRotarySliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SmallRotarySliderLookAndFeel();
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                               juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    class HorizontalSliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        HorizontalSliderLookAndFeel();
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    class SyncButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SyncButtonLookAndFeel();
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                          bool ticked, bool isEnabled,
                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    class BigLabelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        BigLabelLookAndFeel();
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };

    class SmallLabelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SmallLabelLookAndFeel();
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };

private:
    void initializeControls();

    // Shows the speed pair that the Sync switch selects (PluginEditor.cpp).
    void applySpeedVisibility();

    // The value that a parameter's attachment gives its control (PluginEditor.cpp).
    float attachedValue (const juce::String& parameterID) const;

    // Draws the skin from scaledSkin, made anew when the context's physical scale factor is not
    // the one it was made for (AngleDisplay.cpp).
    void drawSkin (juce::Graphics&);

    // Caption labels (CaptionLabels.cpp). initializeControls calls the two install functions
    // for each slider and label right after its attachment exists.
    void installSliderCallbacks (juce::Slider& slider);
    void installLabelCallbacks (juce::Label& label);
    juce::String getTempoDivisionName (float value) const;
    juce::String formatFreeSpeed (float milliseconds) const;
    enum class CaptionLabel { angle, speedBpm, speedFree, vol, pitch, verb, input, mix, output };
    struct CaptionFamilyMember;
    static const CaptionFamilyMember& familyMember (CaptionLabel);
    template <CaptionLabel> void installSliderCallbacksFor (juce::Slider&);
    template <CaptionLabel> void installLabelCallbacksFor (juce::Label&);
    juce::Label& labelOf (CaptionLabel);
    float currentValue (CaptionLabel) const;
    juce::String valueText (CaptionLabel, float value) const;
    juce::String editorStartingText (CaptionLabel) const;
    void showValueText (CaptionLabel);
    void showValueTextWhileHeld (CaptionLabel);
    void showCaption (CaptionLabel);
    void fillEditorWithStartingText (CaptionLabel);
    void applyTypedValue (CaptionLabel);
    void applyTypedNumberOnClose (CaptionLabel, float (*readTypedNumber) (const juce::String&));
    void applyTypedTempoDivision();
    void setParameterValue (const juce::String& parameterID, float value);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Declaration order fixes construction and, reversed, destruction: every attachment goes
    // before its control, every look-and-feel before the controls, the timer last.
    juce::AudioProcessorValueTreeState& apvts;
    TamselAudioProcessor& audioProcessor;
    std::unique_ptr<RepaintTimer> repaintTimer;

    juce::Slider inputSlider, mixSlider, outputSlider;
    std::unique_ptr<SliderAttachment> inputAttachment, mixAttachment, outputAttachment;
    juce::Label inputLabel, mixLabel, outputLabel;

    juce::Slider angleSlider, speedBpmSlider, speedFreeSlider, volSlider, pitchSlider, verbSlider;
    std::unique_ptr<SliderAttachment> angleAttachment, speedBpmAttachment, speedFreeAttachment,
                                      volAttachment, pitchAttachment, verbAttachment;
    juce::Label angleLabel, speedBpmLabel, speedFreeLabel, volLabel, pitchLabel, verbLabel;

    juce::ToggleButton syncButton;
    std::unique_ptr<ButtonAttachment> speedSyncAttachment;

    LargeRotarySliderLookAndFeel largeRotaryLookAndFeel;
    SmallRotarySliderLookAndFeel smallRotaryLookAndFeel;
    HorizontalSliderLookAndFeel horizontalSliderLookAndFeel;
    SyncButtonLookAndFeel syncButtonLookAndFeel;
    BigLabelLookAndFeel bigLabelLookAndFeel;
    SmallLabelLookAndFeel smallLabelLookAndFeel;

    // The skin as it is drawn: scaled once into the window's physical pixels, because scaling the
    // 3200 x 2000 picture on every 8 ms repaint costs about half a core. Opaque, so RGB.
    juce::Image scaledSkin;
    float scaledSkinScale = 0.0f;       // physical scale factor scaledSkin was made for; 0: not yet
    const void* skinData = nullptr;     // the embedded PNG (tests point it at data that fails to decode)
    int skinDataSize = 0;

    // Lets the tests reach the controls the way a user would see them.
    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamselAudioProcessorEditor)
};
