#include "editor/PluginEditor.h"
#include "processor/NumberText.h"
#include "processor/ParameterIDs.h"

#include <cmath>
#include <iterator>

// The caption labels under the nine value controls. At rest a label shows its caption; while its
// slider is dragged it shows the value in its unit (the speed labels show every change of their
// value), and a click opens a text editor in which a new value can be typed.

using Editor = TamselAudioProcessorEditor;

namespace
{
    // The tempo divisions in the order of the speedBpm choices.
    const char* const tempoDivisionNames[] = {
        "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T", "1/16", "1/16 D",
        "1/8 T",  "1/8",  "1/8 D",  "1/4 T",  "1/4",  "1/4 D",  "1/2 T",  "1/2",  "1/2 D",
        "1 BAR",  "2 BARS", "4 BARS", "8 BARS"
    };
    constexpr int numTempoDivisions = (int) std::size (tempoDivisionNames);
    static_assert (numTempoDivisions == 22);

    // Values that would read 0.00 are written as a plain 0.
    bool passesZeroTest (float value)
    {
        const auto v = (double) value;
        return v > -0.005 && v < 0.005;
    }

    // Two places give fixed notation; zero places give the shortest form with six significant digits.
    juce::String numberText (float value, int decimalPlaces)
    {
        return juce::String ((double) value, decimalPlaces, false);
    }

    juce::String formatDegrees (float value)
    {
        return (passesZeroTest (value) ? juce::String ("0") : numberText (value, 0)) + " deg";
    }

    juce::String formatPercent (float value)
    {
        return (passesZeroTest (value) ? juce::String ("0") : numberText (value, 2)) + " %";
    }

    juce::String formatMix (float value)
    {
        return numberText (value, 2) + " %";
    }

    juce::String formatDecibels (float value)
    {
        return passesZeroTest (value) ? juce::String ("0 dB") : numberText (value, 2) + " dB";
    }

    // Reads the number at the start of a typed text, as getFloatValue does but without its
    // overflow on a long exponent; whatever follows the number is ignored.
    float readNumber (const juce::String& text)
    {
        return NumberText::toFloat (text);
    }

    // Reads the number at the start of a typed free speed, as readNumber does. The label writes
    // 1000 ms and more in seconds, so a number followed (after optional spaces) by "s" is read as
    // seconds; "ms" or anything else leaves it in milliseconds.
    float readMilliseconds (const juce::String& text)
    {
        auto position = text.getCharPointer();
        const auto number = NumberText::readDouble (position);
        const bool inSeconds = *position.findEndOfWhitespace() == 's';
        return inSeconds ? (float) (number * 1000.0) : (float) number;
    }

    // How an edit ends, and how the close callbacks of the angle and speed labels tell a commit:
    // juce::Label calls onEditorHide on every close. A commit (Return, or the text editor losing
    // the focus, a click elsewhere included) first copies the typed text onto the label. Escape
    // resets the editor to the label's text and closes it; Label::setText during an edit closes it
    // the same way. Neither of these two may apply anything, so each marks the label before the
    // close: Escape through a listener on the text editor, which the editor calls before the label
    // itself (listeners are called from the most recently added one), and setText through
    // showText below, the only way these callbacks write a label. The close callback takes the
    // mark; onEditorShow clears any mark left from an earlier edit.
    const juce::Identifier& closedWithoutCommitMark()
    {
        static const juce::Identifier mark ("closedWithoutCommit");
        return mark;
    }

    void markClosedWithoutCommit (juce::Label& label)
    {
        label.getProperties().set (closedWithoutCommitMark(), true);
    }

    bool takeClosedWithoutCommitMark (juce::Label& label)
    {
        auto& properties = label.getProperties();
        const bool marked = properties.contains (closedWithoutCommitMark());
        properties.remove (closedWithoutCommitMark());
        return marked;
    }

    struct EscapeWatcher final : juce::TextEditor::Listener
    {
        void textEditorEscapeKeyPressed (juce::TextEditor& editor) override
        {
            if (auto* label = dynamic_cast<juce::Label*> (editor.getParentComponent()))
                markClosedWithoutCommit (*label);
        }
    };

    EscapeWatcher& escapeWatcher()
    {
        static EscapeWatcher watcher;
        return watcher;
    }

    void showText (juce::Label& label, const juce::String& text)
    {
        if (label.isBeingEdited())
            markClosedWithoutCommit (label);

        label.setText (text, juce::dontSendNotification);
    }
}

//==============================================================================
struct Editor::CaptionFamilyMember
{
    enum class Rule { degrees, tempoDivision, freeSpeed, percent, mix, decibels };

    juce::Slider Editor::* slider;
    juce::Label Editor::* label;
    const juce::String& parameterID;
    const char* caption;
    Rule rule;
    bool followsEveryChange;  // the speed labels show every change of their value
    bool appliesOnClose;      // typed values applied by onEditorHide rather than onTextChange
};

const Editor::CaptionFamilyMember& Editor::familyMember (CaptionLabel which)
{
    using Rule = CaptionFamilyMember::Rule;

    // In the order of CaptionLabel.
    static const CaptionFamilyMember family[] = {
        { &Editor::angleSlider,     &Editor::angleLabel,     ParameterIDs::angle,     "ANGLE", Rule::degrees,       false, true  },
        { &Editor::speedBpmSlider,  &Editor::speedBpmLabel,  ParameterIDs::speedBpm,  "SPEED", Rule::tempoDivision, true,  true  },
        { &Editor::speedFreeSlider, &Editor::speedFreeLabel, ParameterIDs::speedFree, "SPEED", Rule::freeSpeed,     true,  true  },
        { &Editor::volSlider,       &Editor::volLabel,       ParameterIDs::vol,       "VOL",   Rule::percent,       false, false },
        { &Editor::pitchSlider,     &Editor::pitchLabel,     ParameterIDs::pitch,     "PITCH", Rule::percent,       false, false },
        { &Editor::verbSlider,      &Editor::verbLabel,      ParameterIDs::verb,      "VERB",  Rule::percent,       false, false },
        { &Editor::inputSlider,     &Editor::inputLabel,     ParameterIDs::input,     "IN",    Rule::decibels,      false, false },
        { &Editor::mixSlider,       &Editor::mixLabel,       ParameterIDs::mix,       "MIX",   Rule::mix,           false, false },
        { &Editor::outputSlider,    &Editor::outputLabel,    ParameterIDs::output,    "OUT",   Rule::decibels,      false, false },
    };
    static_assert (std::size (family) == (size_t) CaptionLabel::output + 1);

    return family[(size_t) which];
}

//==============================================================================
// The control is a template argument, so each closure captures the editor alone.
template <Editor::CaptionLabel which>
void Editor::installSliderCallbacksFor (juce::Slider& slider)
{
    slider.onDragStart   = [this] { showValueText (which); };
    slider.onValueChange = [this] { showValueTextWhileHeld (which); };
    slider.onDragEnd     = [this] { showCaption (which); };
}

template <Editor::CaptionLabel which>
void Editor::installLabelCallbacksFor (juce::Label& label)
{
    label.onEditorShow = [this] { fillEditorWithStartingText (which); };

    if constexpr (which == CaptionLabel::angle)
        label.onEditorHide = [this] { applyTypedNumberOnClose (which, readNumber); };
    else if constexpr (which == CaptionLabel::speedBpm)
        label.onEditorHide = [this] { applyTypedTempoDivision(); };
    else if constexpr (which == CaptionLabel::speedFree)
        label.onEditorHide = [this] { applyTypedNumberOnClose (which, readMilliseconds); };
    else
        label.onTextChange = [this] { applyTypedValue (which); };
}

void Editor::installSliderCallbacks (juce::Slider& slider)
{
    if      (&slider == &angleSlider)     installSliderCallbacksFor<CaptionLabel::angle> (slider);
    else if (&slider == &speedBpmSlider)  installSliderCallbacksFor<CaptionLabel::speedBpm> (slider);
    else if (&slider == &speedFreeSlider) installSliderCallbacksFor<CaptionLabel::speedFree> (slider);
    else if (&slider == &volSlider)       installSliderCallbacksFor<CaptionLabel::vol> (slider);
    else if (&slider == &pitchSlider)     installSliderCallbacksFor<CaptionLabel::pitch> (slider);
    else if (&slider == &verbSlider)      installSliderCallbacksFor<CaptionLabel::verb> (slider);
    else if (&slider == &inputSlider)     installSliderCallbacksFor<CaptionLabel::input> (slider);
    else if (&slider == &mixSlider)       installSliderCallbacksFor<CaptionLabel::mix> (slider);
    else if (&slider == &outputSlider)    installSliderCallbacksFor<CaptionLabel::output> (slider);
    else                                  jassertfalse; // not one of the editor's sliders
}

void Editor::installLabelCallbacks (juce::Label& label)
{
    if      (&label == &angleLabel)     installLabelCallbacksFor<CaptionLabel::angle> (label);
    else if (&label == &speedBpmLabel)  installLabelCallbacksFor<CaptionLabel::speedBpm> (label);
    else if (&label == &speedFreeLabel) installLabelCallbacksFor<CaptionLabel::speedFree> (label);
    else if (&label == &volLabel)       installLabelCallbacksFor<CaptionLabel::vol> (label);
    else if (&label == &pitchLabel)     installLabelCallbacksFor<CaptionLabel::pitch> (label);
    else if (&label == &verbLabel)      installLabelCallbacksFor<CaptionLabel::verb> (label);
    else if (&label == &inputLabel)     installLabelCallbacksFor<CaptionLabel::input> (label);
    else if (&label == &mixLabel)       installLabelCallbacksFor<CaptionLabel::mix> (label);
    else if (&label == &outputLabel)    installLabelCallbacksFor<CaptionLabel::output> (label);
    else                                jassertfalse; // not one of the editor's caption labels
}

//==============================================================================
juce::Label& Editor::labelOf (CaptionLabel which)
{
    return this->*familyMember (which).label;
}

// Read from the parameter itself, not from the tree's raw copy: when a parameter changes on the
// message thread, its listeners are called newest first, so the slider's attachment (and with it
// onValueChange) runs before the tree has updated its raw value, which would still be the old one.
float Editor::currentValue (CaptionLabel which) const
{
    const auto& parameter = *apvts.getParameter (familyMember (which).parameterID);
    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::String Editor::valueText (CaptionLabel which, float value) const
{
    using Rule = CaptionFamilyMember::Rule;

    switch (familyMember (which).rule)
    {
        case Rule::degrees:       return formatDegrees (value);
        case Rule::tempoDivision: return getTempoDivisionName (value);
        case Rule::freeSpeed:     return formatFreeSpeed (value);
        case Rule::percent:       return formatPercent (value);
        case Rule::mix:           return formatMix (value);
        case Rule::decibels:      return formatDecibels (value);
    }

    return {};
}

juce::String Editor::editorStartingText (CaptionLabel which) const
{
    const auto value = currentValue (which);

    // The angle starts as a bare number, without its unit.
    if (which == CaptionLabel::angle)
        return numberText (value, 0);

    return valueText (which, value);
}

juce::String Editor::getTempoDivisionName (float value) const
{
    // Truncation toward zero: everything above -1 and below 22 names a division (NaN does not).
    if (! (value > -1.0f && value < (float) numTempoDivisions))
        return {};

    return tempoDivisionNames[(int) value];
}

juce::String Editor::formatFreeSpeed (float milliseconds) const
{
    if (passesZeroTest (milliseconds))
        return "0 ms";

    if (milliseconds >= 1000.0f)
        return numberText (milliseconds / 1000.0f, 2) + " s";

    return numberText (milliseconds, 2) + " ms";
}

//==============================================================================
void Editor::showValueText (CaptionLabel which)
{
    showText (labelOf (which), valueText (which, currentValue (which)));
}

void Editor::showValueTextWhileHeld (CaptionLabel which)
{
    const auto& member = familyMember (which);

    if (member.followsEveryChange || (this->*member.slider).isMouseButtonDown())
        showValueText (which);
}

void Editor::showCaption (CaptionLabel which)
{
    showText (labelOf (which), familyMember (which).caption);
}

void Editor::fillEditorWithStartingText (CaptionLabel which)
{
    auto& label = labelOf (which);
    takeClosedWithoutCommitMark (label);

    if (auto* editor = label.getCurrentTextEditor())
    {
        if (familyMember (which).appliesOnClose)
            editor->addListener (&escapeWatcher());

        // Replaces the caption or value as a whole, all of it selected, so typing overwrites it.
        const auto text = editorStartingText (which);
        editor->setText (text, true);
        editor->setHighlightedRegion ({ 0, text.length() });
    }
}

//==============================================================================
// Typed values. In each, the parameter is set before the label's final text: the slider's
// onValueChange, run inside setParameterValue, may write the label first.

void Editor::applyTypedValue (CaptionLabel which)
{
    const auto& member = familyMember (which);
    auto& label = labelOf (which);
    const auto typed = label.getText();

    if (typed == member.caption)
        return;

    // A not-a-number would pass the range's snapping and clamping unchanged.
    if (const auto value = readNumber (typed); ! std::isnan (value))
        setParameterValue (member.parameterID, value);

    showText (label, member.caption);
}

// The angle and free-speed labels apply a typed number when their editor closes with a commit,
// and then show that number (not the snapped value) in their unit.
void Editor::applyTypedNumberOnClose (CaptionLabel which, float (*readTypedNumber) (const juce::String&))
{
    auto& label = labelOf (which);

    if (takeClosedWithoutCommitMark (label))
        return;

    const auto typed = label.getText();

    if (typed == familyMember (which).caption)
        return;

    const auto value = readTypedNumber (typed);

    if (std::isnan (value))
    {
        showText (label, valueText (which, currentValue (which)));
        return;
    }

    setParameterValue (familyMember (which).parameterID, value);
    showText (label, valueText (which, value));
}

void Editor::applyTypedTempoDivision()
{
    const bool committed = ! takeClosedWithoutCommitMark (speedBpmLabel);
    const auto typed = speedBpmLabel.getText();

    if (committed)
    {
        // Exact match only: case-sensitive, spaces not trimmed.
        for (int index = 0; index < numTempoDivisions; ++index)
        {
            if (typed == tempoDivisionNames[index])
            {
                setParameterValue (ParameterIDs::speedBpm, (float) index);
                showText (speedBpmLabel, getTempoDivisionName ((float) index));
                return;
            }
        }
    }

    // No match, or no commit: the parameter stays, the label names the current division.
    showText (speedBpmLabel, getTempoDivisionName (currentValue (CaptionLabel::speedBpm)));
}

// Snaps to the range's step, clamps into the range and tells the host; no gesture around it.
void Editor::setParameterValue (const juce::String& parameterID, float value)
{
    if (auto* parameter = apvts.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
