/*
 * Builds one processor and checks the name it reports.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Smoke, ProcessorConstructs)
{
    TamselAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tamsel");
}
