/*
 * Renders one PNG of a render's level over time. writeLevelPlot sizes an averaging window from the
 * output's length, sets up a levels panel and, for stereo output, a balance panel beneath it, then
 * paints onto one juce::Image in layers: title and settings, shaded stopped stretches, grid
 * frames, the input and output envelopes from levelEnvelopeDb, the balance bars, dashed
 * cycle-start lines, the time axis and a legend. Every layer maps through the same Panel objects,
 * so times and values line up across panels. The shading is painted first so the envelopes and
 * frames lie over it, and the image is then encoded with JUCE's PNG writer into a fresh file.
 */
#include "LevelPlot.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tamsel::render
{
    namespace
    {
        constexpr int imageWidth = 1600;
        constexpr int imageHeight = 820;
        // Bottom of the level panel: Panel::y clamps quieter envelope values onto this line
        // instead of drawing them below the panel.
        constexpr float levelFloorDb = -60.0f;
        // Half the span of the balance panel, which runs from -24 dB to +24 dB around an even
        // balance at 0.
        constexpr float balanceRangeDb = 24.0f;

        const juce::Colour background { 0xff10131c };
        const juce::Colour gridColour { 0xff2a3040 };
        const juce::Colour textColour { 0xffd8dce6 };
        const juce::Colour leftColour { 0xffff8a3d };
        const juce::Colour rightColour { 0xff3dc8ff };
        const juce::Colour inputColour { 0xff7a8090 };
        const juce::Colour cycleColour { 0xffe6e6e6 };
        const juce::Colour stoppedColour { 0x30ffffff };

        juce::Font fontOfHeight (float height, bool bold = false)
        {
            // Each typeface is built from the embedded font data on the first call and then reused
            // by every later call; bold picks the heavier one.
            static const auto regular = juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansRegular_ttf, BinaryData::DMSansRegular_ttfSize);
            static const auto heavy = juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansBold_ttf, BinaryData::DMSansBold_ttfSize);
            return juce::Font (bold ? heavy : regular).withHeight (height);
        }

        // Maps seconds and values into a panel.
        struct Panel
        {
            juce::Rectangle<float> area;
            // Duration that the panel's full width stands for: x maps 0 to the left edge and this
            // value to the right edge.
            double seconds;
            // Value range drawn from bottom to top; y needs highest above lowest.
            float lowest, highest;

            // A linear mapping without clamping, so a time past seconds lands to the right of the
            // panel. For example, with seconds 8 and width 1480, time 2 gives area.getX() + 370.
            float x (double time) const { return area.getX() + static_cast<float> (time / seconds) * area.getWidth(); }
            float y (float value) const
            {
                // Clamping first pins very low levels to the floor line. For example, in the
                // levels panel (-60 to 0 dB, height 428), -12 dB sits 0.8 of the way up, 342.4
                // pixels above the bottom.
                const auto clamped = std::clamp (value, lowest, highest);
                return area.getBottom() - (clamped - lowest) / (highest - lowest) * area.getHeight();
            }
        };

        void drawEnvelope (juce::Graphics& g, const Panel& panel, const std::vector<float>& levels,
                           double secondsPerValue, juce::Colour colour, float thickness)
        {
            juce::Path path;
            for (std::size_t i = 0; i < levels.size(); ++i)
            {
                // Each value covers a whole window, so it is plotted at the window's middle: value
                // i sits at (i + 0.5) windows. The first point starts the subpath and every later
                // point joins it into one polyline.
                const auto point = juce::Point<float> (panel.x ((static_cast<double> (i) + 0.5) * secondsPerValue), panel.y (levels[i]));
                if (i == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }
            g.setColour (colour);
            // Curved joints round the corners between segments, so thick lines do not spike at
            // sharp turns.
            g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved));
        }

        void drawFrame (juce::Graphics& g, const Panel& panel, const juce::String& label,
                        const std::vector<float>& ticks, const juce::String& unit)
        {
            g.setFont (fontOfHeight (15.0f));
            // Each tick draws a grid line across the panel and a label in the 62-pixel box to its
            // left, centred vertically on the line.
            for (const auto tick : ticks)
            {
                g.setColour (gridColour);
                g.drawHorizontalLine (juce::roundToInt (panel.y (tick)), panel.area.getX(), panel.area.getRight());
                g.setColour (textColour.withAlpha (0.7f));
                g.drawText (juce::String (juce::roundToInt (tick)) + unit,
                            juce::Rectangle<float> (panel.area.getX() - 70.0f, panel.y (tick) - 9.0f, 62.0f, 18.0f),
                            juce::Justification::centredRight);
            }

            g.setColour (textColour);
            g.setFont (fontOfHeight (16.0f, true));
            // The label is drawn after the grid lines, so it sits on top of them in the panel's
            // top-left corner.
            g.drawText (label, panel.area.withHeight (22.0f).translated (8.0f, 4.0f), juce::Justification::topLeft);
            g.setColour (gridColour.brighter (0.3f));
            g.drawRect (panel.area, 1.0f);
        }
    }

    bool writeLevelPlot (const std::string& path, const AudioData& input, const RenderReport& report,
                         const std::string& title, std::string& error)
    {
        const auto& output = report.output;
        const auto sampleRate = output.sampleRate;
        // Length in seconds, with a 1 ms floor so that Panel::x never divides by zero for an empty
        // render.
        const auto seconds = std::max (1.0e-3, output.numFrames() / sampleRate);

        // Windows of 20 ms (enough to follow a pass of a fraction of a second, smooth enough for
        // noise), or longer for renders too long to show them.
        const auto window = std::max (static_cast<int> (sampleRate * 0.02), static_cast<int> (output.numFrames() / (2 * imageWidth)));
        // At 48 kHz the 20 ms window is 960 frames, and it stays at that size until the render is
        // longer than 960 × 3200 frames (64 s). Past that, each window spans numFrames / 3200
        // frames, which keeps the plot to about two values per pixel. Here 960 / 48000 gives 0.02
        // s per value.
        const auto secondsPerValue = window / sampleRate;

        juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
        juce::Graphics g (image);
        g.fillAll (background);

        // Only the first two channels are plotted. Stereo output gets a shorter levels panel so
        // the balance panel fits under it.
        const auto stereo = output.numChannels() >= 2;
        // Both layouts end at y = 760. In stereo, 86 + 428 leaves room for the balance panel from
        // 540 to 760; in mono, 86 + 674 reaches the same bottom.
        const Panel levels { { 90.0f, 86.0f, imageWidth - 120.0f, stereo ? 428.0f : 674.0f }, seconds, levelFloorDb, 0.0f };
        // Built for mono as well, but drawn, and used as lastPanel, only for stereo output.
        const Panel balance { { 90.0f, 540.0f, imageWidth - 120.0f, 220.0f }, seconds, -balanceRangeDb, balanceRangeDb };

        g.setColour (textColour);
        g.setFont (fontOfHeight (22.0f, true));
        g.drawText (title, juce::Rectangle<int> (90, 8, imageWidth - 700, 30), juce::Justification::centredLeft);

        // The settings as the plug-in shows them, and the cycle length.
        juce::StringArray settings;
        for (const auto& setting : report.appliedSettings)
            settings.add (setting);
        // cycleLength is counted in frames, so it is divided by the rate to show seconds. For
        // example, 24000 frames at 48 kHz shows "cycle 0.500 s".
        if (report.cycleLength > 0)
            settings.add ("cycle " + juce::String (report.cycleLength / sampleRate, 3) + " s");
        g.setFont (fontOfHeight (15.0f));
        g.setColour (textColour.withAlpha (0.8f));
        g.drawText (settings.joinIntoString (",   "), juce::Rectangle<int> (90, 38, imageWidth - 120, 20), juce::Justification::centredLeft);

        // Stopped stretches, shaded over both panels.
        const auto lastPanel = stereo ? balance : levels;
        // Shades the frames from `from` to `to` over the levels panel down to the bottom of
        // lastPanel. An empty or reversed range draws nothing. Frame positions are converted to
        // seconds before Panel::x maps them.
        const auto shade = [&] (int from, int to)
        {
            if (to <= from)
                return;
            g.setColour (stoppedColour);
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (levels.x (from / sampleRate), levels.area.getY(),
                                                                    levels.x (to / sampleRate), lastPanel.area.getBottom()));
        };
        // The [first, last] frame pairs are walked in the order given, and the gap between the end
        // of one range and the start of the next is shaded, starting from frame 0. For example,
        // ranges {0, 96000} and {144000, 240000} in 288000 frames shade 96000–144000 and
        // 240000–288000.
        int playedUpTo = 0;
        for (const auto& [first, last] : report.playingRanges)
        {
            shade (playedUpTo, first);
            playedUpTo = last;
        }
        // The tail after the last playing range is shaded too; with no ranges at all, the whole
        // render is shaded.
        shade (playedUpTo, output.numFrames());

        drawFrame (g, levels, stereo ? "Level (RMS): left, right and input" : "Level (RMS): output and input",
                   { -60.0f, -48.0f, -36.0f, -24.0f, -12.0f, 0.0f }, " dB");

        // The input's level, summed to mono, for reference.
        std::vector<float> inputMono (static_cast<std::size_t> (input.numFrames()));
        // Each channel adds its sample divided by the channel count, so the mono signal is the
        // average of the channels. Every channel is read up to input.numFrames().
        for (const auto& channel : input.channels)
            for (std::size_t i = 0; i < inputMono.size(); ++i)
                inputMono[i] += channel[i] / static_cast<float> (input.numChannels());
        // Drawn first and thinner, so the output envelopes paint over it.
        drawEnvelope (g, levels, levelEnvelopeDb (inputMono, window), secondsPerValue, inputColour, 1.2f);

        // Channel 0 is drawn for both layouts; for mono output it is the line the legend calls
        // "output".
        const auto left = levelEnvelopeDb (output.channels[0], window);
        drawEnvelope (g, levels, left, secondsPerValue, leftColour, 2.0f);

        if (stereo)
        {
            const auto right = levelEnvelopeDb (output.channels[1], window);
            drawEnvelope (g, levels, right, secondsPerValue, rightColour, 2.0f);

            // Balance: right minus left, filled towards the louder side.
            drawFrame (g, balance, "Balance (right - left): up = right, down = left",
                       { -24.0f, -12.0f, 0.0f, 12.0f, 24.0f }, " dB");
            // Only windows present in both envelopes are compared.
            for (std::size_t i = 0; i < std::min (left.size(), right.size()); ++i)
            {
                // Positive means right is louder. For example, right at -12 dB and left at -18 dB
                // gives +6: a right-coloured bar from the centre line up to 6 dB. Past ±24 dB,
                // Panel::y clamps the bar to the panel edge.
                const auto difference = right[i] - left[i];
                const auto x0 = balance.x (static_cast<double> (i) * secondsPerValue);
                const auto x1 = balance.x (static_cast<double> (i + 1) * secondsPerValue);
                g.setColour (difference >= 0.0f ? rightColour : leftColour);
                // Taking the min and max of the two y values lets the same rectangle serve bars
                // above and below the centre. The width is at least one pixel, so very narrow
                // windows on long renders still show.
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, std::min (balance.y (0.0f), balance.y (difference)),
                                                                        std::max (x0 + 1.0f, x1), std::max (balance.y (0.0f), balance.y (difference))));
            }
        }

        // Cycle starts across both panels.
        g.setFont (fontOfHeight (13.0f));
        for (std::size_t i = 0; i < report.cycleStarts.size(); ++i)
        {
            // Cycle starts are frame positions, converted to seconds for the x mapping.
            const auto x = levels.x (report.cycleStarts[i] / sampleRate);
            g.setColour (cycleColour.withAlpha (0.75f));
            juce::Path line;
            line.startNewSubPath (x, levels.area.getY());
            line.lineTo (x, lastPanel.area.getBottom());
            juce::Path dashed;
            const float dashes[] { 6.0f, 4.0f };
            // The line is turned into a dashed outline 1.2 pixels wide, 6 on and 4 off, and that
            // outline is filled rather than stroked.
            juce::PathStrokeType (1.2f).createDashedStroke (dashed, line, dashes, 2);
            g.fillPath (dashed);

            // Labels appear only when there are 40 starts or fewer, so dense cycles do not pile
            // labels on each other. The dashed lines are drawn regardless.
            if (report.cycleStarts.size() <= 40)
                g.drawText ("cycle " + juce::String (static_cast<int> (i) + 1),
                            juce::Rectangle<float> (x + 4.0f, levels.area.getY() - 20.0f, 80.0f, 18.0f),
                            juce::Justification::centredLeft);
        }

        // Time axis.
        const auto step = seconds <= 2.0 ? 0.25 : seconds <= 10.0 ? 1.0 : seconds <= 60.0 ? 5.0 : 30.0;
        g.setFont (fontOfHeight (15.0f));
        g.setColour (textColour.withAlpha (0.7f));
        // The step grows with the render's length; an 8 s render, for example, gets 1 s steps from
        // 0 to 8. The small tolerance keeps the last label when repeated addition drifts slightly
        // past seconds. Quarter-second steps print two decimals; all other steps print none.
        for (double t = 0.0; t <= seconds + 1.0e-9; t += step)
            g.drawText (juce::String (t, step < 1.0 ? 2 : 0) + " s",
                        juce::Rectangle<float> (levels.x (t) - 40.0f, lastPanel.area.getBottom() + 6.0f, 80.0f, 18.0f),
                        juce::Justification::centred);

        // Legend: what the plot draws, a mono output under the name the panel gives it.
        struct LegendEntry
        {
            juce::Colour colour;
            const char* name;
        };
        std::vector<LegendEntry> legend;
        if (stereo)
            legend.insert (legend.end(), { { leftColour, "left" }, { rightColour, "right" } });
        else
            legend.push_back ({ leftColour, "output" });
        // The swatch for stopped uses alpha 0.5 rather than the shade's own, so it can be seen
        // against the background.
        legend.insert (legend.end(), { { inputColour, "input" }, { cycleColour, "cycle start" },
                                       { stoppedColour.withAlpha (0.5f), "stopped" } });
        // Entries start 560 pixels in from the right edge, 110 pixels apart, so the five stereo
        // entries end by x = 1594.
        auto legendX = static_cast<float> (imageWidth - 560);
        g.setFont (fontOfHeight (15.0f));
        for (const auto& entry : legend)
        {
            g.setColour (entry.colour);
            g.fillRect (legendX, 18.0f, 18.0f, 10.0f);
            g.setColour (textColour);
            g.drawText (entry.name, juce::Rectangle<float> (legendX + 24.0f, 13.0f, 90.0f, 20.0f), juce::Justification::centredLeft);
            legendX += 110.0f;
        }

        // Relative paths resolve against the working directory. The old file is deleted first
        // because a JUCE FileOutputStream on an existing file writes at its end rather than
        // replacing it.
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)));
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        // A failure to open and a failure to encode give the same message.
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            error = "cannot write " + path;
            return false;
        }

        return true;
    }
}
