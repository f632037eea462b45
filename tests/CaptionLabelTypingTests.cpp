/*
 * Checks the text editor that a click on a caption label opens. It covers what the editor starts
 * with, and what a typed text does to the parameter and the label once Return, a loss of focus or
 * a click elsewhere commits it. It also checks that Escape, or a parameter change from outside,
 * drops the typed text. Keys reach the editor as peer key presses through the harness window, and
 * dispatchMessages delivers the posted messages that commit or cancel an edit.
 */
#include "CaptionLabelHarness.h"

// Typed values: a click on a caption opens its text editor with the current value; the typed text
// is committed by Return or by a loss of focus, and Escape cancels it.

namespace
{
    using LabelOf = juce::Label& (*) (EditorTestAccess&);

    // A captureless lambda that converts to LabelOf, so the static tables can name a label of each
    // test's own EditorTestAccess.
    #define LABEL(name) [] (EditorTestAccess& a) -> juce::Label& { return a.name; }

    // The editor's text right after it opens, at the parameters' defaults.
    struct StartingTextCase
    {
        LabelOf label;
        const char* text;
    };

    // At the parameters' defaults; the angle starts as a bare number.
    const StartingTextCase startingTexts[] {
        { LABEL (angleLabel),     "45" },
        { LABEL (speedBpmLabel),  "1/2" },
        { LABEL (volLabel),       "50.00 %" },
        { LABEL (pitchLabel),     "50.00 %" },
        { LABEL (verbLabel),      "50.00 %" },
        { LABEL (inputLabel),     "0 dB" },
        { LABEL (mixLabel),       "100.00 %" },
        { LABEL (outputLabel),    "0 dB" },
    };

    // The parameter holds the clamped and snapped value, while the angle and free-speed labels
    // show the typed number in their own format. An angle of 45.5 is stored as 46 but shown as
    // 45.5 deg, and 400 is stored as 360 but shown as 400 deg. A free speed of 50 is stored as the
    // 200 ms minimum but shown as 50.00 ms. Large angles print with six significant digits, so
    // 1234567 shows as 1.23457e+06 deg.
    struct TypedCase
    {
        LabelOf label;
        const juce::String& parameterID;
        const char* typed;
        float value;            // the parameter afterwards
        const char* labelText;  // the label afterwards
    };

    // A number is read from the start of the text and the rest is ignored, so "75abc" is 75 and
    // "1,5" is 1. Text with no number reads as 0, and "nan" leaves the value as it was. The result
    // is clamped into the range, so 150 gives 100 and -20 dB gives -12. A division name must match
    // exactly, case and spaces included, or the default 16 stays. For the free speed, a following
    // "s" means seconds, so "2s" is 2000.
    const TypedCase typedCases[] {
        // The six labels apply in onTextChange and go back to their caption.
        { LABEL (volLabel),       ParameterIDs::vol,       "75",      75.0f,   "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "75 %",    75.0f,   "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "75abc",   75.0f,   "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "150",     100.0f,  "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "33.333",  33.33f,  "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "1,5",     1.0f,    "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "abc",     0.0f,    "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "inf",     100.0f,  "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "-inf",    0.0f,    "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "nan",     50.0f,   "VOL" },
        { LABEL (volLabel),       ParameterIDs::vol,       "1e-4294967294", 0.0f, "VOL" },
        { LABEL (pitchLabel),     ParameterIDs::pitch,     "12.5",    12.5f,   "PITCH" },
        { LABEL (verbLabel),      ParameterIDs::verb,      "-3",      0.0f,    "VERB" },
        { LABEL (inputLabel),     ParameterIDs::input,     "-20 dB",  -12.0f,  "IN" },
        { LABEL (inputLabel),     ParameterIDs::input,     "abc",     0.0f,    "IN" },
        { LABEL (mixLabel),       ParameterIDs::mix,       "NaN",     100.0f,  "MIX" },
        { LABEL (outputLabel),    ParameterIDs::output,    "3.5",     3.5f,    "OUT" },
        // The angle shows the typed number, not the snapped and clamped value.
        { LABEL (angleLabel),     ParameterIDs::angle,     "90",      90.0f,   "90 deg" },
        { LABEL (angleLabel),     ParameterIDs::angle,     "45.5",    46.0f,   "45.5 deg" },
        { LABEL (angleLabel),     ParameterIDs::angle,     "22.5",    23.0f,   "22.5 deg" },
        { LABEL (angleLabel),     ParameterIDs::angle,     "400",     360.0f,  "400 deg" },
        { LABEL (angleLabel),     ParameterIDs::angle,     "1234567", 360.0f,  "1.23457e+06 deg" },
        { LABEL (angleLabel),     ParameterIDs::angle,     "abc",     0.0f,    "0 deg" },
        { LABEL (angleLabel),     ParameterIDs::angle,     "nan",     45.0f,   "45 deg" },
        { LABEL (angleLabel),     ParameterIDs::angle,     "1e4294967297", 360.0f, "inf deg" },
        // Division names match exactly, or nothing changes.
        { LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  "1/4",     13.0f,   "1/4" },
        { LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  "8 BARS",  21.0f,   "8 BARS" },
        { LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  "1/4 t",   16.0f,   "1/2" },
        { LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  "1/4 ",    16.0f,   "1/2" },
        { LABEL (speedBpmLabel),  ParameterIDs::speedBpm,  "SPEED",   16.0f,   "1/2" },
        // Free speeds are milliseconds unless followed by "s".
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "500",     500.0f,  "500.00 ms" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "50",      200.0f,  "50.00 ms" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "1500 ms", 1500.0f, "1.50 s" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "1.50 s",  1500.0f, "1.50 s" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "2s",      2000.0f, "2.00 s" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "20 s",    10000.0f, "20.00 s" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "abc",     200.0f,  "0 ms" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "nan",     1000.0f, "1.00 s" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "5e-4294967294 s", 200.0f, "0 ms" },
        { LABEL (speedFreeLabel), ParameterIDs::speedFree, "1e4294967297 s", 10000.0f, "inf s" },
    };

    #undef LABEL
}

// Every test here begins with the free-speed pair on top; tests that need the tempo-division label
// turn sync on themselves.
class CaptionLabelTyping : public CaptionLabelTest
{
protected:
    void SetUp() override
    {
        CaptionLabelTest::SetUp();
        setValue (ParameterIDs::speedSync, 0.0f); // the free-speed pair on top
    }

    // Opens the label's editor, types over its starting text and commits it with Return.
    void enter (juce::Label& label, const juce::String& text)
    {
        ASSERT_NE (openEditor (label), nullptr);
        // The editor opens with its whole text selected, so the first typed character replaces the
        // starting text.
        window.type (text);
        window.pressKey (juce::KeyPress::returnKey);
        EXPECT_FALSE (label.isBeingEdited());
    }
};

TEST_F (CaptionLabelTyping, EditorStartsWithTheCurrentValueAllSelected)
{
    for (const auto& testCase : startingTexts)
    {
        auto& label = testCase.label (controls);

        // The tempo-division label is only on top with sync on; sync is switched back after
        // Escape, so the next label starts from the fixture's state.
        if (&label == &controls.speedBpmLabel)
            setValue (ParameterIDs::speedSync, 1.0f);

        auto* editor = openEditor (label);
        ASSERT_NE (editor, nullptr) << testCase.text;
        EXPECT_TRUE (editor->hasKeyboardFocus (false));
        EXPECT_EQ (editor->getText(), testCase.text);
        EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, editor->getText().length()));

        // Escape closes this editor without applying anything, so the next open starts from the
        // value as it was.
        window.pressKey (juce::KeyPress::escapeKey);
        setValue (ParameterIDs::speedSync, 0.0f);
    }

    // A value of 1500 ms starts the editor in seconds, the same form the label shows.
    setValue (ParameterIDs::speedFree, 1500.0f);
    EXPECT_EQ (openEditor (controls.speedFreeLabel)->getText(), "1.50 s");
}

TEST_F (CaptionLabelTyping, ReturnAppliesTheTypedValue)
{
    for (const auto& testCase : typedCases)
    {
        auto& label = testCase.label (controls);
        const bool onTempoLabel = &label == &controls.speedBpmLabel;
        // Sync is set for each case and left out of the reset below, so the label under test stays
        // on top. Every other ranged parameter goes back to its default through
        // setValueNotifyingHost, so each case starts from the same values.
        setValue (ParameterIDs::speedSync, onTempoLabel ? 1.0f : 0.0f);

        // Each case from the defaults, with its label at rest.
        for (auto* parameter : setup.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() != ParameterIDs::speedSync)
                ranged->setValueNotifyingHost (ranged->getDefaultValue());

        enter (label, testCase.typed);
        // EXPECT_FLOAT_EQ allows only a few units in the last place, so the 33.33 case checks that
        // the parameter itself kept two decimals.
        EXPECT_FLOAT_EQ (valueOf (testCase.parameterID), testCase.value) << testCase.typed;
        EXPECT_EQ (label.getText(), testCase.labelText) << testCase.typed;
    }
}

TEST_F (CaptionLabelTyping, CommittingTheUnchangedStartingTextKeepsTheValue)
{
    ASSERT_NE (openEditor (controls.volLabel), nullptr);
    window.pressKey (juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::vol), 50.0f);
    EXPECT_EQ (controls.volLabel.getText(), "VOL");

    // Written in seconds, read back in seconds: not the 200 ms minimum.
    setValue (ParameterIDs::speedFree, 1500.0f);
    ASSERT_NE (openEditor (controls.speedFreeLabel), nullptr);
    window.pressKey (juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::speedFree), 1500.0f);
    EXPECT_EQ (controls.speedFreeLabel.getText(), "1.50 s");
}

TEST_F (CaptionLabelTyping, LosingTheFocusCommits)
{
    ASSERT_NE (openEditor (controls.volLabel), nullptr);
    window.type ("75");
    window.loseFocus();
    EXPECT_FALSE (controls.volLabel.isBeingEdited());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::vol), 75.0f);
    EXPECT_EQ (controls.volLabel.getText(), "VOL");

    ASSERT_NE (openEditor (controls.angleLabel), nullptr);
    window.type ("90");
    window.loseFocus();
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::angle), 90.0f);
    // Unlike the volume label, the angle label keeps showing the applied value instead of its
    // caption.
    EXPECT_EQ (controls.angleLabel.getText(), "90 deg");
}

TEST_F (CaptionLabelTyping, AClickElsewhereCommits)
{
    ASSERT_NE (openEditor (controls.speedFreeLabel), nullptr);
    window.type ("300");
    // The click takes the focus from the text editor, which commits as Return does; the free-speed
    // label then shows 300.00 ms, in the form it uses for every change.
    window.click (*setup.editor); // the empty middle of the window
    EXPECT_FALSE (controls.speedFreeLabel.isBeingEdited());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::speedFree), 300.0f);
    EXPECT_EQ (controls.speedFreeLabel.getText(), "300.00 ms");
}

TEST_F (CaptionLabelTyping, EscapeAppliesNothing)
{
    // Escape leaves each value at its default; the labels show their caption, except the
    // tempo-division label, which shows its current name.
    struct EscapeCase { juce::Label& label; const juce::String& parameterID; const char* typed; float value; const char* labelText; };
    const EscapeCase cases[] {
        { controls.volLabel,       ParameterIDs::vol,       "75",  50.0f,   "VOL" },
        { controls.inputLabel,     ParameterIDs::input,     "6",   0.0f,    "IN" },
        { controls.angleLabel,     ParameterIDs::angle,     "90",  45.0f,   "ANGLE" },
        { controls.speedFreeLabel, ParameterIDs::speedFree, "500", 1000.0f, "SPEED" },
        { controls.speedBpmLabel,  ParameterIDs::speedBpm,  "1/4", 16.0f,   "1/2" }, // shows the current name
    };

    for (const auto& testCase : cases)
    {
        setValue (ParameterIDs::speedSync, &testCase.label == &controls.speedBpmLabel ? 1.0f : 0.0f);
        ASSERT_NE (openEditor (testCase.label), nullptr);
        window.type (testCase.typed);
        window.pressKey (juce::KeyPress::escapeKey);

        EXPECT_FALSE (testCase.label.isBeingEdited());
        EXPECT_FLOAT_EQ (valueOf (testCase.parameterID), testCase.value) << testCase.labelText;
        EXPECT_EQ (testCase.label.getText(), testCase.labelText);
    }
}

TEST_F (CaptionLabelTyping, EscapeDoesNotApplyTheValueTheLabelShows)
{
    // The angle label keeps an applied value until the next drag; the angle moves on meanwhile.
    enter (controls.angleLabel, "90");
    // After the applied 90, the angle moves to 10 from outside while its label still shows 90 deg.
    setValue (ParameterIDs::angle, 10.0f);
    ASSERT_NE (openEditor (controls.angleLabel), nullptr);
    window.type ("30");
    window.pressKey (juce::KeyPress::escapeKey);
    // Escape must not apply the 90 that the label shows, so the angle stays at 10.
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::angle), 10.0f);
    EXPECT_EQ (controls.angleLabel.getText(), "90 deg");

    setValue (ParameterIDs::speedFree, 1500.0f);
    ASSERT_NE (openEditor (controls.speedFreeLabel), nullptr);
    window.type ("300");
    window.pressKey (juce::KeyPress::escapeKey);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::speedFree), 1500.0f);
    // The free-speed label showed 1.50 s before the edit and shows it again after Escape.
    EXPECT_EQ (controls.speedFreeLabel.getText(), "1.50 s");
}

TEST_F (CaptionLabelTyping, AnOutsideChangeDuringAnEditIsKept)
{
    setValue (ParameterIDs::speedFree, 700.0f);
    ASSERT_NE (openEditor (controls.speedFreeLabel), nullptr);
    window.type ("300");
    setValue (ParameterIDs::speedFree, 2500.0f); // automation closes the editor without the typed text
    EXPECT_FALSE (controls.speedFreeLabel.isBeingEdited());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::speedFree), 2500.0f);
    EXPECT_EQ (controls.speedFreeLabel.getText(), "2.50 s");

    setValue (ParameterIDs::speedSync, 1.0f);
    setValue (ParameterIDs::speedBpm, 13.0f);
    ASSERT_NE (openEditor (controls.speedBpmLabel), nullptr);
    window.type ("1/8");
    setValue (ParameterIDs::speedBpm, 5.0f);
    EXPECT_FALSE (controls.speedBpmLabel.isBeingEdited());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::speedBpm), 5.0f);
    EXPECT_EQ (controls.speedBpmLabel.getText(), "1/32 D");

    // Nothing of the cancelled edit is left to apply at the next commit.
    window.dispatchMessages();
    // "1/8" names index 10, the straight eighth between the triplet at 9 and the dotted at 11.
    enter (controls.speedBpmLabel, "1/8");
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::speedBpm), 10.0f);
    EXPECT_EQ (controls.speedBpmLabel.getText(), "1/8");
}
