#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE needs its message manager and singletons for processors, parameters and components; the
// test thread stands in for the host's message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
