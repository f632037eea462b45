#include "LevelPlot.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

using namespace tamsel::render;

namespace
{
    // A render of a steady tone, one cycle long, played throughout.
    RenderReport steadyRender (int numChannels)
    {
        RenderReport report;
        report.output = sineTone (numChannels, 48000, 48000.0, 440.0, 0.5f);
        report.playingRanges = { { 0, report.output.numFrames() } };
        report.cycleStarts = { 0 };
        report.cycleLength = report.output.numFrames();
        return report;
    }

    // How many pixels of the plot drawn for the render have exactly the given colour.
    int pixelsOfColour (const RenderReport& report, juce::uint32 rgb)
    {
        const auto file = juce::File::createTempFile (".png");
        std::string error;
        EXPECT_TRUE (writeLevelPlot (file.getFullPathName().toStdString(), report.output, report, "plot", error)) << error;

        const auto image = juce::ImageFileFormat::loadFrom (file);
        file.deleteFile();
        EXPECT_TRUE (image.isValid());

        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if ((image.getPixelAt (x, y).getARGB() & 0xffffffu) == rgb)
                    ++count;
        return count;
    }

    constexpr juce::uint32 leftOrMonoColour = 0xff8a3d;
    constexpr juce::uint32 rightColour = 0x3dc8ff;
}

// The right channel's colour appears only where the plot has a right channel: its envelope, its
// side of the balance and its legend entry.
TEST (LevelPlot, NamesOnlyTheChannelsItDraws)
{
    const auto mono = steadyRender (1);
    EXPECT_GT (pixelsOfColour (mono, leftOrMonoColour), 0);
    EXPECT_EQ (pixelsOfColour (mono, rightColour), 0) << "a mono plot shows a right channel";

    const auto stereo = steadyRender (2);
    EXPECT_GT (pixelsOfColour (stereo, leftOrMonoColour), 0);
    EXPECT_GT (pixelsOfColour (stereo, rightColour), 0);
}
