/*
 * Drives the editor through the headless window of the harness: presses, drags and releases arrive
 * as peer mouse events, and parameter changes arrive through setValue, as a host or automation
 * would send them. Two tables name their controls by accessor functions, so one loop body can
 * check every slider and label of the fixture's EditorTestAccess. Each test gets its own
 * processor, editor and window at the parameters' defaults, so the order of the tests does not
 * matter.
 */
#include "CaptionLabelHarness.h"

// What the caption labels show while their controls move: the value in its unit while a mouse
// button is held on the slider, the caption otherwise; the speed labels show every change.

namespace
{
    using SliderOf = juce::Slider& (*) (EditorTestAccess&);
    using LabelOf = juce::Label& (*) (EditorTestAccess&);

    // A captureless lambda converts to the plain function pointer SliderOf or LabelOf, so the
    // static tables can name a member of the EditorTestAccess that each test builds anew; both
    // macros are undefined after the tables.
    #define SLIDER(name) [] (EditorTestAccess& a) -> juce::Slider& { return a.name; }
    #define LABEL(name) [] (EditorTestAccess& a) -> juce::Label& { return a.name; }

    struct HeldControl
    {
        SliderOf slider;
        LabelOf label;
        const juce::String& parameterID;
        const char* caption;
        // The label's text when the parameter is set to zero while the slider is held; its form
        // differs between controls, so mix shows "0.00 %" where volume shows "0 %".
        const char* zeroText;
    };

    // The seven controls whose labels follow only while the mouse holds the slider.
    const HeldControl heldControls[] {
        { SLIDER (angleSlider),  LABEL (angleLabel),  ParameterIDs::angle,  "ANGLE", "0 deg" },
        { SLIDER (volSlider),    LABEL (volLabel),    ParameterIDs::vol,    "VOL",   "0 %" },
        { SLIDER (pitchSlider),  LABEL (pitchLabel),  ParameterIDs::pitch,  "PITCH", "0 %" },
        { SLIDER (verbSlider),   LABEL (verbLabel),   ParameterIDs::verb,   "VERB",  "0 %" },
        { SLIDER (inputSlider),  LABEL (inputLabel),  ParameterIDs::input,  "IN",    "0 dB" },
        { SLIDER (mixSlider),    LABEL (mixLabel),    ParameterIDs::mix,    "MIX",   "0.00 %" },
        { SLIDER (outputSlider), LABEL (outputLabel), ParameterIDs::output, "OUT",   "0 dB" },
    };

    // One value and the exact text its label must show while its slider is held; the slider is
    // part of the case so the test presses the right control.
    struct ValueTextCase
    {
        SliderOf slider;
        LabelOf label;
        const juce::String& parameterID;
        float value;
        const char* text;
    };

    // The value-to-text rules, each with the values at which its text changes form.
    const ValueTextCase valueTextCases[] {
        { SLIDER (angleSlider),     LABEL (angleLabel),     ParameterIDs::angle,     45.0f,    "45 deg" },
        { SLIDER (angleSlider),     LABEL (angleLabel),     ParameterIDs::angle,     0.0f,     "0 deg" },
        { SLIDER (angleSlider),     LABEL (angleLabel),     ParameterIDs::angle,     360.0f,   "360 deg" },
        { SLIDER (volSlider),       LABEL (volLabel),       ParameterIDs::vol,       50.0f,    "50.00 %" },
        { SLIDER (volSlider),       LABEL (volLabel),       ParameterIDs::vol,       0.0f,     "0 %" },
        { SLIDER (pitchSlider),     LABEL (pitchLabel),     ParameterIDs::pitch,     100.0f,   "100.00 %" },
        { SLIDER (verbSlider),      LABEL (verbLabel),      ParameterIDs::verb,      0.01f,    "0.01 %" },
        { SLIDER (mixSlider),       LABEL (mixLabel),       ParameterIDs::mix,       0.0f,     "0.00 %" },
        { SLIDER (mixSlider),       LABEL (mixLabel),       ParameterIDs::mix,       100.0f,   "100.00 %" },
        { SLIDER (inputSlider),     LABEL (inputLabel),     ParameterIDs::input,     0.0f,     "0 dB" },
        { SLIDER (inputSlider),     LABEL (inputLabel),     ParameterIDs::input,     -6.0f,    "-6.00 dB" },
        { SLIDER (inputSlider),     LABEL (inputLabel),     ParameterIDs::input,     -0.01f,   "-0.01 dB" },
        { SLIDER (outputSlider),    LABEL (outputLabel),    ParameterIDs::output,    6.0f,     "6.00 dB" },
        { SLIDER (speedFreeSlider), LABEL (speedFreeLabel), ParameterIDs::speedFree, 200.0f,   "200.00 ms" },
        { SLIDER (speedFreeSlider), LABEL (speedFreeLabel), ParameterIDs::speedFree, 999.0f,   "999.00 ms" },
        { SLIDER (speedFreeSlider), LABEL (speedFreeLabel), ParameterIDs::speedFree, 1000.0f,  "1.00 s" },
        { SLIDER (speedFreeSlider), LABEL (speedFreeLabel), ParameterIDs::speedFree, 10000.0f, "10.00 s" },
        { SLIDER (speedBpmSlider),  LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  16.0f,    "1/2" },
        { SLIDER (speedBpmSlider),  LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  0.0f,     "1/64 T" },
        { SLIDER (speedBpmSlider),  LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  21.0f,    "8 BARS" },
    };

    #undef SLIDER
    #undef LABEL
}

TEST_F (CaptionLabelTest, VolumeLabelFollowsADragAndReturnsToItsCaption)
{
    auto& knob = controls.volSlider;

    // A press at the centre of the volume knob leaves its value alone, so the label already shows
    // the default of 50.
    window.press (knob);
    EXPECT_EQ (controls.volLabel.getText(), "50.00 %");

    // 250 pixels of vertical drag cover the whole range: 62.5 up is a quarter of it.
    const auto start = knob.getLocalBounds().getCentre().toFloat();
    // Up 30 pixels is 30 / 250 of the range 0 to 100, which is 12 more than the default 50, so 62.
    window.dragTo (knob, start.translated (0.0f, -30.0f));
    EXPECT_EQ (controls.volLabel.getText(), "62.00 %");
    window.dragTo (knob, start.translated (0.0f, -62.5f));
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::vol), 75.0f);
    EXPECT_EQ (controls.volLabel.getText(), "75.00 %");

    // The release brings back the caption but leaves the dragged value in the parameter.
    window.release();
    EXPECT_EQ (controls.volLabel.getText(), "VOL");
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::vol), 75.0f);
}

TEST_F (CaptionLabelTest, HorizontalDragFollowsToo)
{
    // A press on a horizontal slider moves its thumb to the mouse at once.
    window.press (controls.mixSlider, { 15.0f, 7.5f });
    EXPECT_EQ (controls.mixLabel.getText(), "0.00 %");
    // With x = 15 reading 0 % and x = 89 reading 50 %, the 74 pixels between them are half of the
    // track.
    window.dragTo (controls.mixSlider, { 89.0f, 7.5f });
    EXPECT_EQ (controls.mixLabel.getText(), "50.00 %");
    window.release();
    EXPECT_EQ (controls.mixLabel.getText(), "MIX");
}

TEST_F (CaptionLabelTest, ChangesWithoutAHeldButtonLeaveTheCaption)
{
    for (const auto& control : heldControls)
    {
        const auto& parameter = *setup.processor.apvts.getParameter (control.parameterID);
        const auto range = parameter.getNormalisableRange();
        // A quarter of the way through the full range in plain units, for example 25 for the
        // volume's 0 to 100; with no button held, the label must keep its caption.
        setValue (control.parameterID, range.start + 0.25f * (range.end - range.start));
        EXPECT_EQ (control.label (controls).getText(), control.caption) << control.caption;
    }
}

TEST_F (CaptionLabelTest, ChangesWhileTheButtonIsHeldShowTheValue)
{
    for (const auto& control : heldControls)
    {
        auto& slider = control.slider (controls);
        // Pressed at the top centre, one pixel down. The press can move a horizontal slider's
        // value, so the value is set only after it.
        window.press (slider, { 0.5f * (float) slider.getWidth(), 1.0f });
        setValue (control.parameterID, 0.0f);
        EXPECT_EQ (control.label (controls).getText(), control.zeroText);
        window.release();
        EXPECT_EQ (control.label (controls).getText(), control.caption);
    }
}

TEST_F (CaptionLabelTest, SpeedLabelsFollowEveryChangeUntilTheNextDragEnds)
{
    // Sync off puts the free-speed slider and label on top; the speed labels show this change even
    // with no button held.
    setValue (ParameterIDs::speedSync, 0.0f);
    setValue (ParameterIDs::speedFree, 1500.0f);
    EXPECT_EQ (controls.speedFreeLabel.getText(), "1.50 s");

    // A click is a whole gesture: its release brings back the caption until the next change.
    window.click (controls.speedFreeSlider);
    EXPECT_EQ (controls.speedFreeLabel.getText(), "SPEED");

    setValue (ParameterIDs::speedFree, 700.0f);
    EXPECT_EQ (controls.speedFreeLabel.getText(), "700.00 ms");

    // The hidden tempo-division label follows its value as well.
    setValue (ParameterIDs::speedBpm, 13.0f);
    EXPECT_EQ (controls.speedBpmLabel.getText(), "1/4");
    setValue (ParameterIDs::speedSync, 1.0f);
    EXPECT_TRUE (controls.speedBpmLabel.isVisible());
    EXPECT_EQ (controls.speedBpmLabel.getText(), "1/4");

    window.press (controls.speedBpmSlider);
    window.dragTo (controls.speedBpmSlider, controls.speedBpmSlider.getLocalBounds().getCentre().toFloat().translated (0.0f, -40.0f));
    EXPECT_EQ (controls.speedBpmLabel.getText(), "1/2"); // 13 + 21 * 40 / 250, to the nearest index
    window.release();
    EXPECT_EQ (controls.speedBpmLabel.getText(), "SPEED");
}

TEST_F (CaptionLabelTest, ValueTextsFollowEachRule)
{
    for (const auto& testCase : valueTextCases)
    {
        auto& slider = testCase.slider (controls);
        auto& label = testCase.label (controls);
        // The tempo-division slider is only on top with sync on, so the sync switch is set for
        // each case.
        setValue (ParameterIDs::speedSync, &slider == &controls.speedBpmSlider ? 1.0f : 0.0f);
        setValue (testCase.parameterID, testCase.value);

        // Shown at the press (after whatever the press itself does to a horizontal slider), and
        // on every change while held.
        window.press (slider, { 0.5f * (float) slider.getWidth(), 1.0f });
        setValue (testCase.parameterID, testCase.value);
        EXPECT_EQ (label.getText(), testCase.text) << testCase.text;
        window.release();
    }
}

TEST_F (CaptionLabelTest, TempoDivisionNamesAndFreeSpeedTexts)
{
    // Names come in threes, as 12, 13 and 14 give the triplet, straight and dotted quarter. A
    // fraction names the index of its whole part, so 16.9 gives 16 and -0.5 gives 0. Anything
    // outside 0 to 21, NaN and the infinities give an empty name.
    const std::pair<float, const char*> divisions[] {
        { 0.0f, "1/64 T" }, { 12.0f, "1/4 T" }, { 13.0f, "1/4" }, { 14.0f, "1/4 D" }, { 16.0f, "1/2" },
        { 16.9f, "1/2" }, { 18.0f, "1 BAR" }, { 21.0f, "8 BARS" }, { -0.5f, "1/64 T" },
        { 22.0f, "" }, { -1.0f, "" }, { 1.0e10f, "" }, { -1.0e10f, "" },
        { std::numeric_limits<float>::quiet_NaN(), "" }, { std::numeric_limits<float>::infinity(), "" },
    };

    for (const auto& [value, name] : divisions)
        EXPECT_EQ (controls.tempoDivisionName (value), name) << value;

    // The unit is chosen on the unrounded value, so 999.999 prints as 1000.00 ms while 1000 prints
    // as 1.00 s. Values that round to zero print as 0 ms with no sign, and 0.006 already rounds up
    // to 0.01 ms.
    const std::pair<float, const char*> freeSpeeds[] {
        { 200.0f, "200.00 ms" }, { 999.0f, "999.00 ms" }, { 999.999f, "1000.00 ms" }, { 1000.0f, "1.00 s" },
        { 1500.0f, "1.50 s" }, { 10000.0f, "10.00 s" }, { 0.0f, "0 ms" }, { 0.004f, "0 ms" }, { -0.004f, "0 ms" },
        { 0.006f, "0.01 ms" }, { 50.0f, "50.00 ms" },
    };

    for (const auto& [value, text] : freeSpeeds)
        EXPECT_EQ (controls.freeSpeedText (value), text) << value;
}
