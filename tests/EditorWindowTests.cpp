#include "EditorTestAccess.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

// The window itself: its size, its repaint timer, and opening and closing it.

TEST (EditorWindow, IsAFixed800By500Window)
{
    ProcessorWithEditor p;

    EXPECT_EQ (p.editor->getWidth(), 800);
    EXPECT_EQ (p.editor->getHeight(), 500);
    EXPECT_FALSE (p.editor->isResizable());
}

TEST (EditorWindow, RepaintsEvery8Milliseconds)
{
    ProcessorWithEditor p;

    auto* timer = p.access.repaintTimer();
    ASSERT_NE (timer, nullptr);
    EXPECT_TRUE (timer->isTimerRunning());
    EXPECT_EQ (timer->getTimerInterval(), 8);
}

TEST (EditorWindow, EveryNewEditorShowsTheCurrentParameterValues)
{
    TamselAudioProcessor processor;
    juce::Random random (5);

    const juce::String sliderIDs[] { ParameterIDs::angle, ParameterIDs::speedBpm, ParameterIDs::speedFree,
                                     ParameterIDs::vol, ParameterIDs::pitch, ParameterIDs::verb,
                                     ParameterIDs::input, ParameterIDs::mix, ParameterIDs::output };

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));

        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        std::unique_ptr<TamselAudioProcessorEditor> editor (dynamic_cast<TamselAudioProcessorEditor*> (processor.createEditor()));
        EditorTestAccess a (*editor);
        const std::map<juce::String, juce::Slider*> sliders {
            { ParameterIDs::angle, &a.angleSlider }, { ParameterIDs::speedBpm, &a.speedBpmSlider },
            { ParameterIDs::speedFree, &a.speedFreeSlider }, { ParameterIDs::vol, &a.volSlider },
            { ParameterIDs::pitch, &a.pitchSlider }, { ParameterIDs::verb, &a.verbSlider },
            { ParameterIDs::input, &a.inputSlider }, { ParameterIDs::mix, &a.mixSlider },
            { ParameterIDs::output, &a.outputSlider }
        };

        for (const auto& id : sliderIDs)
            EXPECT_NEAR (sliders.at (id)->getValue(), rawValue (processor, id), 1.0e-3) << id;

        const auto synced = rawValue (processor, ParameterIDs::speedSync) > 0.5f;
        EXPECT_EQ (a.syncButton.getToggleState(), synced);
        EXPECT_EQ (a.speedBpmSlider.isVisible(), synced);
        EXPECT_EQ (a.speedFreeSlider.isVisible(), ! synced);
    }
}

namespace
{
    // Stands in for a control's cached image and so hears every repaint of the control. Taking a
    // control off its look-and-feel repaints it; at that moment the control must already have
    // fallen back to the framework's look-and-feel.
    struct DetachWatcher : juce::CachedComponentImage
    {
        DetachWatcher (juce::Component& c, std::vector<juce::Component*>& log) : control (c), detached (log) {}

        bool invalidateAll() override
        {
            if (watching && &control.getLookAndFeel() == &juce::LookAndFeel::getDefaultLookAndFeel())
                detached.push_back (&control);
            return true;
        }

        bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
        void paint (juce::Graphics&) override {}
        void releaseResources() override {}

        juce::Component& control;
        std::vector<juce::Component*>& detached;
        static inline bool watching = false;
    };
}

TEST (EditorWindow, ClosingTakesEveryControlOffItsLookAndFeelBeforeTheLookAndFeelsGo)
{
    ProcessorWithEditor p;
    std::vector<juce::Component*> detached;

    // The controls are the editor's children; show the hidden speed pair too, since a hidden
    // control is not repainted.
    std::vector<juce::Component*> controls;
    for (auto* control : p.editor->getChildren())
    {
        control->setVisible (true);
        control->setCachedComponentImage (new DetachWatcher (*control, detached));
        controls.push_back (control);
    }
    ASSERT_EQ (controls.size(), 19u);

    // The destructor body runs before any member goes, so every detachment seen here happened
    // while all six look-and-feels were still alive.
    DetachWatcher::watching = true;
    p.editor.reset();
    DetachWatcher::watching = false;

    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_TRUE (std::find (detached.begin(), detached.end(), controls[i]) != detached.end())
            << "child " << i << " was left on its look-and-feel";
}
