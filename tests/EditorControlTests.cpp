/*
 * Checks the editor's nineteen child controls through EditorTestAccess, which exposes its sliders,
 * labels, Sync button and look-and-feel objects. Two tables, one row per slider and one per label,
 * drive loops that compare each control's style, bounds, fonts and parameter binding. The Sync
 * tests check that exactly one of the two speed slider-and-label pairs shows and that it follows
 * the switch. Each test builds a ProcessorWithEditor or its own processor and editor, changes
 * parameters with setParameter and reads them back with rawValue. The cross-thread cases spin the
 * message loop so that queued attachment updates arrive before the checks.
 */
#include "EditorTestAccess.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The nineteen controls: their set-up, layout, bindings to the parameters, and the Sync switch's
// choice of the speed pair.

namespace
{
    // A table column that picks one member out of the editor.
    #define CONTROL(name) #name, [] (EditorTestAccess& a) -> decltype (a.name) { return a.name; }
    // Like CONTROL without the name column: a lambda with no captures converts to the
    // LookAndFeelOf pointer the tables store, so each row can fetch its look-and-feel from
    // whichever editor a test builds.
    #define STYLE(name) [] (EditorTestAccess& a) -> juce::LookAndFeel& { return a.name; }

    using LookAndFeelOf = juce::LookAndFeel& (*) (EditorTestAccess&);

    // One row of sliderCases; the function-pointer columns let a static table reach members of an
    // editor that is only made inside each test.
    struct SliderCase
    {
        const char* name;
        juce::Slider& (*slider) (EditorTestAccess&);
        const juce::String& parameterID;
        juce::Slider::SliderStyle style;
        LookAndFeelOf lookAndFeel;
        // Expected getBounds in the editor's coordinates; the two speed sliders share one
        // rectangle because only one of them is shown at a time.
        juce::Rectangle<int> bounds;
        float someValue, otherValue;    // two raw values on the parameter's grid, neither its default
    };

    // The nine sliders in the order the editor sets them up; the large rotary look-and-feel goes
    // with 100 by 100 knobs and the small one with 37 by 37 knobs.
    const SliderCase sliderCases[] {
        { CONTROL (angleSlider),     ParameterIDs::angle,     juce::Slider::RotaryVerticalDrag, STYLE (largeRotaryLookAndFeel),      { 55, 168, 100, 100 }, 90.0f, 300.0f },
        { CONTROL (speedBpmSlider),  ParameterIDs::speedBpm,  juce::Slider::RotaryVerticalDrag, STYLE (largeRotaryLookAndFeel),      { 644, 168, 100, 100 }, 3.0f, 21.0f },
        { CONTROL (speedFreeSlider), ParameterIDs::speedFree, juce::Slider::RotaryVerticalDrag, STYLE (largeRotaryLookAndFeel),      { 644, 168, 100, 100 }, 200.0f, 7321.0f },
        { CONTROL (volSlider),       ParameterIDs::vol,       juce::Slider::RotaryVerticalDrag, STYLE (smallRotaryLookAndFeel),      { 306, 366, 37, 37 }, 0.0f, 75.25f },
        { CONTROL (pitchSlider),     ParameterIDs::pitch,     juce::Slider::RotaryVerticalDrag, STYLE (smallRotaryLookAndFeel),      { 381, 366, 37, 37 }, 12.5f, 100.0f },
        { CONTROL (verbSlider),      ParameterIDs::verb,      juce::Slider::RotaryVerticalDrag, STYLE (smallRotaryLookAndFeel),      { 456, 366, 37, 37 }, 33.33f, 0.0f },
        { CONTROL (inputSlider),     ParameterIDs::input,     juce::Slider::LinearHorizontal,   STYLE (horizontalSliderLookAndFeel), { 16, 455, 178, 15 }, -12.0f, 6.5f },
        { CONTROL (mixSlider),       ParameterIDs::mix,       juce::Slider::LinearHorizontal,   STYLE (horizontalSliderLookAndFeel), { 311, 455, 178, 15 }, 0.0f, 42.0f },
        { CONTROL (outputSlider),    ParameterIDs::output,    juce::Slider::LinearHorizontal,   STYLE (horizontalSliderLookAndFeel), { 605, 455, 178, 15 }, 12.0f, -0.01f },
    };

    // One row of labelCases; caption, height and bold describe the text and font the label must
    // carry.
    struct LabelCase
    {
        const char* name;
        juce::Label& (*label) (EditorTestAccess&);
        const char* caption;
        float fontHeight;
        bool bold;
        LookAndFeelOf lookAndFeel;
        juce::Rectangle<int> bounds;
    };

    // The nine captions, each below its slider; both speed labels read SPEED and share bounds, as
    // the speed sliders do.
    const LabelCase labelCases[] {
        { CONTROL (angleLabel),     "ANGLE", 18.0f, true,  STYLE (bigLabelLookAndFeel),   { 56, 275, 100, 20 } },
        { CONTROL (speedBpmLabel),  "SPEED", 18.0f, true,  STYLE (bigLabelLookAndFeel),   { 645, 275, 100, 20 } },
        { CONTROL (speedFreeLabel), "SPEED", 18.0f, true,  STYLE (bigLabelLookAndFeel),   { 645, 275, 100, 20 } },
        { CONTROL (volLabel),       "VOL",   13.0f, false, STYLE (smallLabelLookAndFeel), { 291, 404, 70, 20 } },
        { CONTROL (pitchLabel),     "PITCH", 13.0f, false, STYLE (smallLabelLookAndFeel), { 366, 404, 70, 20 } },
        { CONTROL (verbLabel),      "VERB",  13.0f, false, STYLE (smallLabelLookAndFeel), { 441, 404, 70, 20 } },
        { CONTROL (inputLabel),     "IN",    17.0f, false, STYLE (bigLabelLookAndFeel),   { 56, 473, 100, 20 } },
        { CONTROL (mixLabel),       "MIX",   17.0f, false, STYLE (bigLabelLookAndFeel),   { 350, 473, 100, 20 } },
        { CONTROL (outputLabel),    "OUT",   17.0f, false, STYLE (bigLabelLookAndFeel),   { 645, 473, 100, 20 } },
    };

    #undef CONTROL
    #undef STYLE

    // Reads the weight from the typeface's style name rather than from font flags, matching any
    // style whose name contains bold in any letter case.
    bool isBold (const juce::Font& font)
    {
        return font.getTypefacePtr()->getStyle().containsIgnoreCase ("bold");
    }

    // A pair counts as shown only when slider and label are both visible, so a half-shown pair
    // reads as hidden here.
    bool showsSyncedPair (EditorTestAccess& a)
    {
        return a.speedBpmSlider.isVisible() && a.speedBpmLabel.isVisible();
    }

    bool showsFreePair (EditorTestAccess& a)
    {
        return a.speedFreeSlider.isVisible() && a.speedFreeLabel.isVisible();
    }

    // Exactly one pair shows, and it is the one the switch selects.
    void expectPairFollowsSwitch (EditorTestAccess& a, bool synced)
    {
        EXPECT_EQ (a.syncButton.getToggleState(), synced);
        EXPECT_EQ (showsSyncedPair (a), synced);
        EXPECT_EQ (showsFreePair (a), ! synced);
        // These two catch a pair where one half shows and the other does not, which the && tests
        // above would only report as hidden.
        EXPECT_EQ (a.speedBpmSlider.isVisible(), a.speedBpmLabel.isVisible());
        EXPECT_EQ (a.speedFreeSlider.isVisible(), a.speedFreeLabel.isVisible());
    }
}

// Runs every sliderCases row against one editor; SCOPED_TRACE puts the row's name on any failure
// inside the loop.
TEST (EditorControls, SlidersHaveTheirStyleLookAndFeelBoundsAndNoTextBox)
{
    ProcessorWithEditor p;

    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.name);
        auto& slider = c.slider (p.access);

        EXPECT_EQ (slider.getSliderStyle(), c.style);
        EXPECT_EQ (&slider.getLookAndFeel(), &c.lookAndFeel (p.access));
        EXPECT_EQ (slider.getBounds(), c.bounds);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getNumChildComponents(), 0) << "a text box was made";
        EXPECT_TRUE (slider.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

        // Only the horizontal sliders carry colours of their own.
        const auto horizontal = c.style == juce::Slider::LinearHorizontal;
        // isColourSpecified is true only for colours set on the slider itself, so the rotary rows
        // must leave both colour IDs to their look-and-feel.
        EXPECT_EQ (slider.isColourSpecified (juce::Slider::thumbColourId), horizontal);
        EXPECT_EQ (slider.isColourSpecified (juce::Slider::trackColourId), horizontal);
        if (horizontal)
        {
            EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), juce::Colours::white);
            EXPECT_EQ (slider.findColour (juce::Slider::trackColourId), juce::Colours::white);
        }

        // The knobs keep the framework's rotary travel.
        const auto rotary = slider.getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.2f);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.8f);
        EXPECT_TRUE (rotary.stopAtEnd);
    }
}

TEST (EditorControls, LabelsShowTheirCaptionsInTheirFontsAndOpenOnASingleClick)
{
    ProcessorWithEditor p;

    for (const auto& c : labelCases)
    {
        SCOPED_TRACE (c.name);
        auto& label = c.label (p.access);

        EXPECT_EQ (label.getText(), c.caption);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight);
        EXPECT_EQ (label.getFont().getTypefacePtr()->getName(), "DM Sans");
        EXPECT_EQ (isBold (label.getFont()), c.bold);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        EXPECT_FALSE (label.hasFocusOutline());
        // Together these three checks expect editing to begin on one click, never on a double
        // click, and typed text to be kept when focus moves away.
        EXPECT_TRUE (label.isEditableOnSingleClick());
        EXPECT_FALSE (label.isEditableOnDoubleClick());
        EXPECT_FALSE (label.doesLossOfFocusDiscardChanges());
        EXPECT_EQ (&label.getLookAndFeel(), &c.lookAndFeel (p.access));
        EXPECT_EQ (label.getBounds(), c.bounds);
    }
}

TEST (EditorControls, SyncSwitchIsAToggleWithItsTextStyleAndPlace)
{
    ProcessorWithEditor p;
    auto& button = p.access.syncButton;

    EXPECT_EQ (button.getButtonText(), "Sync");
    EXPECT_TRUE (button.isToggleable());
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (&button.getLookAndFeel(), &p.access.syncButtonLookAndFeel);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (673, 302, 50, 20));
}

// JUCE paints later children above earlier ones, so this order is also the stacking order and
// outputLabel, last, is on top.
TEST (EditorControls, StackInTheOrderTheyAreSetUpWithTheLastCaptionOnTop)
{
    ProcessorWithEditor p;
    auto& a = p.access;
    const juce::Component* setUpOrder[] {
        &a.angleSlider, &a.angleLabel, &a.speedBpmSlider, &a.speedBpmLabel, &a.speedFreeSlider, &a.speedFreeLabel,
        &a.syncButton,
        &a.volSlider, &a.volLabel, &a.pitchSlider, &a.pitchLabel, &a.verbSlider, &a.verbLabel,
        &a.inputSlider, &a.inputLabel, &a.mixSlider, &a.mixLabel, &a.outputSlider, &a.outputLabel
    };

    // ASSERT stops the test when the count differs, so the loop never asks for a child index that
    // does not exist.
    ASSERT_EQ (p.editor->getNumChildComponents(), (int) std::size (setUpOrder));
    for (int i = 0; i < (int) std::size (setUpOrder); ++i)
        EXPECT_EQ (p.editor->getChildComponent (i), setUpOrder[i]) << "child " << i;
}

TEST (EditorControls, EachSliderFollowsItsParameterAndMovesIt)
{
    ProcessorWithEditor p;

    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.name);
        auto& slider = c.slider (p.access);

        // The attachment gives the slider the parameter's range.
        const auto range = p.processor.apvts.getParameter (c.parameterID)->getNormalisableRange();
        EXPECT_DOUBLE_EQ (slider.getMinimum(), range.start);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), range.end);

        // Parameter to slider first; the next two lines go the other way, a notifying setValue
        // that the attachment must carry through to the raw value.
        setParameter (p.processor, c.parameterID, c.someValue);
        EXPECT_NEAR (slider.getValue(), c.someValue, 1.0e-3);

        slider.setValue (c.otherValue, juce::sendNotificationSync);
        EXPECT_NEAR (rawValue (p.processor, c.parameterID), c.otherValue, 1.0e-3);
    }
}

TEST (EditorControls, SyncSwitchFollowsSpeedSyncAndAClickWritesIt)
{
    ProcessorWithEditor p;

    // Both settings are written in turn, so the check does not lean on the default, which the
    // later tests expect to be synced.
    setParameter (p.processor, ParameterIDs::speedSync, 0.0f);
    EXPECT_FALSE (p.access.syncButton.getToggleState());
    setParameter (p.processor, ParameterIDs::speedSync, 1.0f);
    EXPECT_TRUE (p.access.syncButton.getToggleState());

    // What a click does: the toggle flips with its notifications.
    p.access.syncButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (p.processor, ParameterIDs::speedSync), 0.0f);
    p.access.syncButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (p.processor, ParameterIDs::speedSync), 1.0f);
}

TEST (EditorControls, OpensWithTheSpeedPairThatSpeedSyncSelects)
{
    for (const auto synced : { true, false })
    {
        SCOPED_TRACE (synced ? "synced" : "free");
        // A fresh processor per case, so the switch is set before createEditor and the editor
        // reads it while being built.
        TamselAudioProcessor processor;
        setParameter (processor, ParameterIDs::speedSync, synced ? 1.0f : 0.0f);

        // Declared after the processor, so C++ destroys the editor first at the end of each pass.
        std::unique_ptr<TamselAudioProcessorEditor> editor (dynamic_cast<TamselAudioProcessorEditor*> (processor.createEditor()));
        EditorTestAccess a (*editor);
        expectPairFollowsSwitch (a, synced);
    }
}

TEST (EditorControls, AClickOnTheSwitchSwapsThePairAndHoveringChangesNothing)
{
    ProcessorWithEditor p;
    auto& a = p.access;
    expectPairFollowsSwitch (a, true);

    a.syncButton.setToggleState (false, juce::sendNotificationSync);
    expectPairFollowsSwitch (a, false);

    // Mouse over, press and release without a click: each a state change that runs the rule again.
    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
    {
        a.syncButton.setState (state);
        expectPairFollowsSwitch (a, false);
    }

    a.syncButton.setToggleState (true, juce::sendNotificationSync);
    expectPairFollowsSwitch (a, true);
}

TEST (EditorControls, SpeedSyncChangedFromOutsideWhileOpenSwapsThePairAtOnce)
{
    // On the message thread the attachment sets the switch before the tree's raw value holds the
    // new setting; the shown pair must still agree with the switch straight away.
    ProcessorWithEditor p;

    setParameter (p.processor, ParameterIDs::speedSync, 0.0f);
    expectPairFollowsSwitch (p.access, false);

    setParameter (p.processor, ParameterIDs::speedSync, 1.0f);
    expectPairFollowsSwitch (p.access, true);

    // A restored state while the window is open.
    TamselAudioProcessor other;
    setParameter (other, ParameterIDs::speedSync, 0.0f);
    // replaceState swaps in a copy of another processor's tree whose speedSync is 0, as loading
    // saved state does; the open editor must follow without being rebuilt.
    p.processor.apvts.replaceState (other.apvts.copyState());
    expectPairFollowsSwitch (p.access, false);
}

TEST (EditorControls, SpeedSyncAutomatedOnAnotherThreadReachesThePairOnTheMessageThread)
{
    ProcessorWithEditor p;

    // The parameter changes off the message thread; the button can only learn of it once the
    // message loop runs, which the loop below provides.
    std::thread automation ([&] { setParameter (p.processor, ParameterIDs::speedSync, 0.0f); });
    automation.join();

    // Dispatches in 5 ms steps, at most 200 of them, until the switch turns off; if it never does,
    // the loop ends and the check below fails instead of hanging.
    for (int i = 0; i < 200 && p.access.syncButton.getToggleState(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    expectPairFollowsSwitch (p.access, false);
}

TEST (EditorControls, BuiltOffTheMessageThreadOpensOnCaptionsWithEveryControlAtItsValue)
{
    // A Linux host builds the view on its own thread, holding the message manager's lock, while
    // the framework's own thread is the message thread: the attachments' first updates reach the
    // controls only afterwards, once that thread dispatches again. Here the test thread is the
    // message thread and dispatches while another thread builds the editor.
    for (const auto synced : { true, false })
    {
        SCOPED_TRACE (synced ? "synced" : "free");
        TamselAudioProcessor processor;
        setParameter (processor, ParameterIDs::speedSync, synced ? 1.0f : 0.0f);
        for (const auto& c : sliderCases)
            setParameter (processor, c.parameterID, c.someValue);

        std::unique_ptr<TamselAudioProcessorEditor> editor;
        // Atomic because the host thread writes it while the message thread polls it in the loop
        // below.
        std::atomic<bool> built { false };
        std::thread hostThread ([&]
        {
            // A MessageManagerLock taken off the message thread waits until the message thread
            // lets it in, which is why the loop below keeps dispatching while this thread builds.
            const juce::MessageManagerLock lock;
            editor.reset (dynamic_cast<TamselAudioProcessorEditor*> (processor.createEditor()));
            built = true;
        });
        while (! built)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        hostThread.join();
        // One more 100 ms of dispatching after the build lets the attachments' deferred first
        // updates reach the controls before they are read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EditorTestAccess a (*editor);
        for (const auto& c : labelCases)
            EXPECT_EQ (c.label (a).getText(), juce::String (c.caption)) << c.name;
        for (const auto& c : sliderCases)
            EXPECT_NEAR (c.slider (a).getValue(), c.someValue, 1.0e-3) << c.name;
        expectPairFollowsSwitch (a, synced);
    }
}

TEST (EditorControls, TheHiddenSpeedKnobKeepsFollowingItsParameter)
{
    ProcessorWithEditor p;
    // The processor starts synced, so the free-speed knob is the hidden one.
    ASSERT_FALSE (p.access.speedFreeSlider.isVisible());

    setParameter (p.processor, ParameterIDs::speedFree, 1500.0f);
    EXPECT_NEAR (p.access.speedFreeSlider.getValue(), 1500.0, 1.0e-3);

    // Showing the knob must not reset it: the value it took while hidden stays.
    p.access.syncButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (p.access.speedFreeSlider.isVisible());
    EXPECT_NEAR (p.access.speedFreeSlider.getValue(), 1500.0, 1.0e-3);
}

TEST (EditorControls, LaterEditorsShareTheTypefacesOfTheFirst)
{
    // One label for each font in labelCases: 13-point regular, 17-point regular and 18-point bold.
    const auto typefacesOf = [] (EditorTestAccess& a)
    {
        return std::vector<juce::Typeface*> { a.volLabel.getFont().getTypefacePtr().get(),
                                              a.inputLabel.getFont().getTypefacePtr().get(),
                                              a.angleLabel.getFont().getTypefacePtr().get() };
    };

    ProcessorWithEditor first;
    const auto typefaces = typefacesOf (first.access);
    // The first editor is destroyed before the second is made, so matching addresses mean the
    // second editor uses the same typeface objects instead of loading its own.
    first.editor.reset();

    ProcessorWithEditor second;
    EXPECT_EQ (typefacesOf (second.access), typefaces);
}
