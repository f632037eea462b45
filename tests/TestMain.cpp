#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE needs its message manager and singletons for processors, parameters and components; the
// test thread stands in for the host's message thread.
int main (int argc, char** argv)
{
    // No X display, whatever the machine offers (JUCE tries ":0.0" when DISPLAY is unset, where a
    // concurrently running test may have started an Xvfb): every run sees what CI sees, and the
    // caption-label tests' window needs no native one.
    setenv ("DISPLAY", ":-1", 1);

    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
