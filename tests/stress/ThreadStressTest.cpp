// The plug-in's three threads at full pressure at once, for ThreadSanitizer and AddressSanitizer to
// watch: the audio thread processes blocks, an automation thread moves all ten parameters (the
// framework's VST3 client applies automation on the thread that delivers it), and the test's own
// thread, the message thread, saves and restores the state, paints the open editor and dispatches
// the attachments' and timers' messages.

#include "tests/stress/HostSimulation.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace
{
    constexpr auto stressDuration = std::chrono::seconds (3);

    class AutomationThread
    {
    public:
        explicit AutomationThread (TamselAudioProcessor& processor)
            : thread ([this, &processor]
              {
                  juce::Random random (1234);
                  while (running.load())
                  {
                      HostSimulation::automateAll (processor, random);
                      ++rounds;
                      std::this_thread::yield();
                  }
              })
        {
        }

        ~AutomationThread() { stop(); }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        std::atomic<bool> running { true };
        std::atomic<int> rounds { 0 };
        std::thread thread;
    };

    void paint (juce::Component& editor, juce::Image& image)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }

    juce::MemoryBlock savedState (TamselAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }
}

TEST (ThreadStress, AudioAutomationAndMessageThreadsTogetherLeaveAStateThatRestoresExactly)
{
    TamselAudioProcessor processor;
    ASSERT_TRUE (HostSimulation::setChannels (processor, 2));

    // A state with every parameter away from its default, restored now and then during the run.
    TamselAudioProcessor reference;
    const float referenceValues[] = { 123.0f, 5.0f, 777.0f, 0.0f, 12.5f, 0.5f, 99.0f, -3.25f, 42.0f, 6.5f };
    for (int i = 0; i < HostSimulation::parameterIDs().size(); ++i)
        HostSimulation::setRealValue (reference, HostSimulation::parameterIDs()[i], referenceValues[i]);
    const auto referenceState = savedState (reference);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    int rounds = 0;
    {
        HostSimulation::AudioThread audio (processor, { 48000.0, 256, false, false });
        AutomationThread automation (processor);

        for (const auto end = std::chrono::steady_clock::now() + stressDuration; std::chrono::steady_clock::now() < end; ++rounds)
        {
            const auto state = rounds % 4 == 0 ? referenceState : savedState (processor);
            processor.setStateInformation (state.getData(), (int) state.getSize());

            if (rounds % 8 == 0)
            {
                paint (*editor, image);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
        }

        automation.stop();
        audio.stop();
        std::cout << "thread stress: " << audio.blocksProcessed() << " blocks, " << automation.rounds.load()
                  << " automation rounds, " << rounds << " state round trips, " << (rounds + 7) / 8 << " paints\n";
        EXPECT_TRUE (audio.allOutputFiniteAndWithinFullScale());
        EXPECT_GT (audio.blocksProcessed(), 0);
        EXPECT_GT (automation.rounds.load(), 0);
    }
    EXPECT_GT (rounds, 0);

    // With the other threads gone: what the instance saves restores exactly into a new one, and a
    // restore reaches the engine with every value.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto finalState = savedState (processor);
    TamselAudioProcessor restored;
    restored.setStateInformation (finalState.getData(), (int) finalState.getSize());
    EXPECT_EQ (HostSimulation::rawValues (restored), HostSimulation::rawValues (processor));

    processor.setStateInformation (referenceState.getData(), (int) referenceState.getSize());
    EXPECT_EQ (HostSimulation::rawValues (processor), HostSimulation::rawValues (reference));
    EXPECT_EQ (HostSimulation::engineValues (processor), HostSimulation::rawValues (reference));

    paint (*editor, image);
    editor.reset();
}
