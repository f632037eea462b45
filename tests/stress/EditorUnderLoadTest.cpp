// The editor opened and closed again and again while the audio thread processes and automates
// every parameter, as a user does who looks in on the plug-in during playback. Under
// AddressSanitizer this finds a timer, attachment or look-and-feel that outlives its editor, and
// LeakSanitizer at the end of the process finds whatever an editor leaves behind.

#include "tests/stress/HostSimulation.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST (EditorUnderLoad, OpensAndClosesAHundredTimesWhileProcessing)
{
    TamselAudioProcessor processor;
    ASSERT_TRUE (HostSimulation::setChannels (processor, 2));
    HostSimulation::AudioThread audio (processor, { 48000.0, 128, true, false });
    juce::Image image (juce::Image::ARGB, 800, 500, true);

    for (int round = 0; round < 100; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (processor.getActiveEditor(), editor.get());

        // Long enough for the 8 ms repaint timer and the attachments' updates to fire.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (round % 10 == 0 ? 20 : 2);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }

        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }

    // Messages the closed editors posted must find nothing of theirs left behind.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    audio.stop();
    EXPECT_TRUE (audio.allOutputFiniteAndWithinFullScale());
    EXPECT_GT (audio.blocksProcessed(), 0);
}
