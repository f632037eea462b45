/*
 * Gives tests references to a TamselAudioProcessorEditor's private sliders, labels, sync button,
 * look-and-feels, skin data and helpers, each bound once from the editor when EditorTestAccess is
 * built. ProcessorWithEditor builds a processor, asks it for an editor the way a host would, casts
 * that to the concrete editor type and wraps it. Its members are built in declaration order
 * (processor, editor, access), so the access binds to an editor that already exists. They are
 * destroyed in reverse, so the editor goes before the processor.
 */
#pragma once

#include "editor/PluginEditor.h"

#include <memory>

// The editor's private controls, look-and-feels and drawing state, reached by name for tests.
struct EditorTestAccess
{
    using Editor = TamselAudioProcessorEditor;

    // Each reference below binds to the editor's member here, so the editor must outlive this
    // object and the references must not be used once the editor is reset.
    explicit EditorTestAccess (Editor& e) : editor (e) {}

    Editor& editor;

    juce::Slider& angleSlider { editor.angleSlider };
    juce::Slider& speedBpmSlider { editor.speedBpmSlider };
    juce::Slider& speedFreeSlider { editor.speedFreeSlider };
    juce::Slider& volSlider { editor.volSlider };
    juce::Slider& pitchSlider { editor.pitchSlider };
    juce::Slider& verbSlider { editor.verbSlider };
    juce::Slider& inputSlider { editor.inputSlider };
    juce::Slider& mixSlider { editor.mixSlider };
    juce::Slider& outputSlider { editor.outputSlider };

    juce::Label& angleLabel { editor.angleLabel };
    juce::Label& speedBpmLabel { editor.speedBpmLabel };
    juce::Label& speedFreeLabel { editor.speedFreeLabel };
    juce::Label& volLabel { editor.volLabel };
    juce::Label& pitchLabel { editor.pitchLabel };
    juce::Label& verbLabel { editor.verbLabel };
    juce::Label& inputLabel { editor.inputLabel };
    juce::Label& mixLabel { editor.mixLabel };
    juce::Label& outputLabel { editor.outputLabel };

    juce::ToggleButton& syncButton { editor.syncButton };

    juce::LookAndFeel& largeRotaryLookAndFeel { editor.largeRotaryLookAndFeel };
    juce::LookAndFeel& smallRotaryLookAndFeel { editor.smallRotaryLookAndFeel };
    juce::LookAndFeel& horizontalSliderLookAndFeel { editor.horizontalSliderLookAndFeel };
    juce::LookAndFeel& syncButtonLookAndFeel { editor.syncButtonLookAndFeel };
    juce::LookAndFeel& bigLabelLookAndFeel { editor.bigLabelLookAndFeel };
    juce::LookAndFeel& smallLabelLookAndFeel { editor.smallLabelLookAndFeel };

    // Returns the pointer the editor holds, which may be null; callers check it before asking
    // about the interval.
    juce::Timer* repaintTimer() const { return editor.repaintTimer.get(); }

    juce::String tempoDivisionName (float index) const     { return editor.getTempoDivisionName (index); }
    juce::String freeSpeedText (float milliseconds) const  { return editor.formatFreeSpeed (milliseconds); }

    void drawSkin (juce::Graphics& g) { editor.drawSkin (g); }
    const juce::Image& scaledSkin { editor.scaledSkin };

    // The embedded skin's bytes; pointing them elsewhere before the first paint makes the editor
    // decode that instead.
    const void*& skinData { editor.skinData };
    // Set together with skinData so that the byte count matches the bytes being pointed at.
    int& skinDataSize { editor.skinDataSize };
};

// A processor and its editor, made the way a host's view request makes it.
struct ProcessorWithEditor
{
    ProcessorWithEditor()
        : editor (dynamic_cast<TamselAudioProcessorEditor*> (processor.createEditor())),
          access (*editor)
    {
    }

    TamselAudioProcessor processor;
    std::unique_ptr<TamselAudioProcessorEditor> editor;
    EditorTestAccess access;
};
