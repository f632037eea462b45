#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A host that hands over a normalised value that is not a number (a host fault, but one that the
// framework's float parameters pass on unchanged) must not reach the engine: a not-a-number level,
// angle or gain would settle in the engine's filters for good and silence the instance. The choice
// parameter makes a valid index of it by itself.
TEST (ProcessorParameters, NotANumberFromTheHostLeavesTheEngineAsItWas)
{
    TestPlayHead playHead;
    playHead.playing = true;

    for (auto* id : ParameterIDs::inLayoutOrder)
    {
        SCOPED_TRACE (id->toStdString());
        TamselAudioProcessor fresh;
        fresh.prepareToPlay (48000.0, 256);
        fresh.setPlayHead (&playHead);

        fresh.apvts.getParameter (*id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

        // The choice parameter itself turns the value into a valid index; the others keep it.
        EXPECT_GE (fresh.engine.divisionIndex.load(), 0);
        EXPECT_LT (fresh.engine.divisionIndex.load(), MotionEngine::numDivisions);
        for (float field : { fresh.engine.angle.load(), fresh.engine.speedFreeMs.load(), fresh.engine.vol.load(),
                             fresh.engine.pitch.load(), fresh.engine.verb.load(), fresh.engine.inputDb.load(),
                             fresh.engine.mix.load(), fresh.engine.outputDb.load() })
            EXPECT_TRUE (std::isfinite (field));

        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (int round = 0; round < 400; ++round)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, 0.25f * std::sin (0.01f * (float) (round * 256 + i)));

            fresh.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (channel, i))) << "round " << round;
        }
    }
}
