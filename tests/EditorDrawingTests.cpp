/*
 * Checks the editor's paint output by rendering it into an 800 by 500 image and comparing small
 * squares of pixels against a reference image drawn with the same strokes where the angle line and
 * ring belong. EditorWithoutSkin points the editor at bytes that do not decode, so those
 * comparisons see only the line and the ring. It also places the ring by setting the angle
 * parameter and the engine's cycle counter and period. Other tests inspect the embedded skin's PNG
 * header and pixels, and the scaled copy that drawSkin keeps between paints.
 */
#include "EditorTestAccess.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

// The editor's own drawing: the skin, the angle line and the travelling ring. Geometry is checked
// against the same strokes drawn where the line and ring belong, in small areas round each
// feature.

namespace
{
    // Used only for the reference ring; hasRingPixels finds the ring by a looser colour test
    // instead.
    const juce::Colour ringColour { 0xff00d1ff };
    // The editor's area in unscaled coordinates; the skin is stretched over all of it.
    const juce::Rectangle<float> window { 0.0f, 0.0f, 800.0f, 500.0f };

    // Bytes that no image format reads.
    const char notAPicture[] = "not a picture";

    // Cleared to transparent, so any pixel whose alpha is still zero was never drawn on.
    juce::Image blankImage (int width = 800, int height = 500, juce::Image::PixelFormat format = juce::Image::ARGB)
    {
        return juce::Image (format, width, height, true, juce::SoftwareImageType());
    }

    juce::Image paintEditor (TamselAudioProcessorEditor& editor)
    {
        auto image = blankImage();
        juce::Graphics g (image);
        editor.paint (g);
        return image;
    }

    juce::Image decodedSkin (EditorTestAccess& a)
    {
        return juce::ImageCache::getFromMemory (a.skinData, a.skinDataSize);
    }

    // What paint should give: the skin (if any) stretched over the window, the line, the ring.
    juce::Image expectedDrawing (juce::Line<float> line, juce::Rectangle<float> ring, const juce::Image& skin = {})
    {
        auto image = blankImage();
        juce::Graphics g (image);
        if (skin.isValid())
            g.drawImage (skin, window, juce::RectanglePlacement::stretchToFit);
        g.setColour (juce::Colours::white);
        g.drawLine (line, 1.0f);
        // An empty rectangle means no ring, which the line-only comparisons rely on.
        if (! ring.isEmpty())
        {
            g.setColour (ringColour);
            g.drawEllipse (ring, 3.0f);
        }
        return image;
    }

    juce::Rectangle<int> around (juce::Point<float> p, int radius = 4)
    {
        // A square 2r+1 pixels wide round the rounded point; for (191.75, 223.75) and radius 4 it
        // spans x 188 to 196 and y 220 to 228.
        return { juce::roundToInt (p.x) - radius, juce::roundToInt (p.y) - radius, 2 * radius + 1, 2 * radius + 1 };
    }

    juce::Rectangle<int> around (juce::Rectangle<float> ring)
    {
        // The ring's stroke is 3 pixels wide with half of it outside the bounds, so growing the
        // bounds by 3 takes in the whole stroke and its antialiased edge.
        return ring.expanded (3.0f).getSmallestIntegerContainer();
    }

    testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected, juce::Rectangle<int> area)
    {
        // Counts reference pixels with any alpha, so an area where the expected image is empty
        // fails instead of passing on two blank patches.
        int drawn = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
                // Exact equality, so the editor must draw with the same colour, thickness and
                // antialiasing as expectedDrawing; the first mismatch ends the scan.
                if (a != e)
                    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                       << a.toDisplayString (true) << ", expected "
                                                       << e.toDisplayString (true);
                drawn += e.getAlpha() > 0 ? 1 : 0;
            }
        }

        if (drawn == 0)
            return testing::AssertionFailure() << "nothing is drawn in " << area.toString();
        return testing::AssertionSuccess();
    }

    bool hasRingPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 128 && c.getRed() < 60 && c.getBlue() > 200)
                    return true;
        return false;
    }

    // An editor over a skin that fails to decode, so only the line and the ring are drawn.
    struct EditorWithoutSkin : ProcessorWithEditor
    {
        EditorWithoutSkin()
        {
            // Set after the editor is built; WithoutASkinTheLineAndRingAreStillDrawn shows that
            // paint then leaves the background transparent.
            access.skinData = notAPicture;
            access.skinDataSize = (int) sizeof (notAPicture);
        }

        juce::Image paintAt (float angle, int counter, int period = 1000)
        {
            // The counter over the period is the progress the ring is drawn at; with the default
            // period of 1000, counter 250 is a quarter of the way.
            setParameter (processor, ParameterIDs::angle, angle);
            processor.engine.cyclePeriod = period;
            processor.engine.cycleCounter = counter;
            return paintEditor (*editor);
        }
    };

    struct LineCase
    {
        float angle;
        juce::Point<float> start, end;
    };

    // Angles 180 degrees apart swap start and end, and 0 and 360 give the same line, so the line's
    // direction turns through a full circle. Every line has its midpoint at (399.625, 223.75).
    const LineCase lineCases[] {
        {   0.0f, { 191.75f, 223.75f },    { 607.5f, 223.75f } },
        {  45.0f, { 295.6875f, 174.5f },   { 503.5625f, 273.0f } },
        {  90.0f, { 399.625f, 125.25f },   { 399.625f, 322.25f } },
        { 135.0f, { 503.5625f, 174.5f },   { 295.6875f, 273.0f } },
        { 180.0f, { 607.5f, 223.75f },     { 191.75f, 223.75f } },
        { 225.0f, { 503.5625f, 273.0f },   { 295.6875f, 174.5f } },
        { 270.0f, { 399.625f, 322.25f },   { 399.625f, 125.25f } },
        { 315.0f, { 295.6875f, 273.0f },   { 503.5625f, 174.5f } },
        { 360.0f, { 191.75f, 223.75f },    { 607.5f, 223.75f } },
    };

    const LineCase& lineAt (float angle)
    {
        // An exact float match is enough because callers pass angles taken from the table; any
        // other angle throws.
        for (const auto& c : lineCases)
            if (c.angle == angle)
                return c;
        throw std::logic_error ("no such line case");
    }
}

TEST (EditorDrawing, SkinIsA3200By2000OpaqueNonInterlacedRgbaPng)
{
    ProcessorWithEditor p;
    const auto* bytes = static_cast<const juce::uint8*> (p.access.skinData);
    // 33 bytes are the eight-byte signature plus the whole header chunk, so every offset read
    // below lies inside the data.
    ASSERT_GT (p.access.skinDataSize, 33);

    // The PNG signature, then the header chunk: size, 8 bits per channel, colour type 6 (RGBA),
    // no interlacing.
    const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    EXPECT_TRUE (std::equal (std::begin (signature), std::end (signature), bytes));
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes + 12), 4), "IHDR");
    // In the PNG header, width and height are big-endian at offsets 16 and 20, bit depth is at 24,
    // colour type at 25 and interlace method at 28.
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 16), 3200u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 20), 2000u);
    EXPECT_EQ (bytes[24], 8);
    EXPECT_EQ (bytes[25], 6);
    EXPECT_EQ (bytes[28], 0);

    const auto skin = decodedSkin (p.access);
    ASSERT_TRUE (skin.isValid());
    EXPECT_EQ (skin.getWidth(), 3200);
    EXPECT_EQ (skin.getHeight(), 2000);

    // Opaque everywhere: the editor keeps its scaled copy without an alpha channel.
    const juce::Image::BitmapData pixels (skin, juce::Image::BitmapData::readOnly);
    int translucent = 0;
    // Walks all 3200 by 2000 pixels, so a single translucent pixel anywhere fails the test.
    for (int y = 0; y < skin.getHeight(); ++y)
        for (int x = 0; x < skin.getWidth(); ++x)
            translucent += pixels.getPixelColour (x, y).getAlpha() != 255 ? 1 : 0;
    EXPECT_EQ (translucent, 0);
}

TEST (EditorDrawing, AngleLineRunsBetweenTheEndPointsOfEachAngle)
{
    EditorWithoutSkin e;

    for (const auto& c : lineCases)
    {
        SCOPED_TRACE ("angle " + juce::String (c.angle));

        // A quarter of the way through the cycle: the ring is clear of both ends, on the start side.
        const auto image = e.paintAt (c.angle, 250);
        const auto expected = expectedDrawing ({ c.start, c.end }, {});

        EXPECT_TRUE (samePixels (image, expected, around (c.start))) << "start";
        EXPECT_TRUE (samePixels (image, expected, around (c.end))) << "end";

        const auto direction = c.end - c.start;
        // A 25-pixel square at the quarter point must hold ring colour and one at the
        // three-quarter point must not, which fixes the ring's travel from start towards end.
        EXPECT_TRUE (hasRingPixels (image, around (c.start + direction * 0.25f, 12)));
        EXPECT_FALSE (hasRingPixels (image, around (c.start + direction * 0.75f, 12)));
    }
}

TEST (EditorDrawing, RingHasItsBoundsForAngleAndProgress)
{
    struct RingCase { float angle; int counter; juce::Rectangle<float> bounds; };
    // The ring is centred on the point at that progress along the line: at 45 degrees and counter
    // 250, centre (347.65625, 199.125) is the start plus a quarter of (207.875, 98.5). Its
    // 35-pixel width at mid-cycle against 17.5 at a quarter and at three quarters shows that the
    // size peaks in the middle.
    const RingCase cases[] {
        {   0.0f, 500, { 382.125f, 206.25f, 35.0f, 35.0f } },
        {  45.0f, 500, { 382.125f, 206.25f, 35.0f, 35.0f } },
        { 270.0f, 500, { 382.125f, 206.25f, 35.0f, 35.0f } },
        {  45.0f, 250, { 338.90625f, 190.375f, 17.5f, 17.5f } },
        {  45.0f, 750, { 442.84375f, 239.625f, 17.5f, 17.5f } },
    };

    EditorWithoutSkin e;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("angle " + juce::String (c.angle) + ", progress " + juce::String (c.counter / 1000.0));
        const auto& line = lineAt (c.angle);
        const auto image = e.paintAt (c.angle, c.counter);
        EXPECT_TRUE (samePixels (image, expectedDrawing ({ line.start, line.end }, c.bounds), around (c.bounds)));
    }
}

TEST (EditorDrawing, RingShrinksToItsStartAndEndPointsAtTheEndsOfTheCycle)
{
    EditorWithoutSkin e;
    const auto& line = lineAt (45.0f);
    const auto middle = line.start + (line.end - line.start) * 0.5f;

    // p = 0 (a new cycle, or the transport stopped): nothing of the ring away from the start point.
    auto image = e.paintAt (45.0f, 0);
    // A 61-pixel square round the midpoint and a 25-pixel one round the far end; a ring drawn
    // anywhere but at the start would put colour in one of them.
    EXPECT_FALSE (hasRingPixels (image, around (middle, 30)));
    EXPECT_FALSE (hasRingPixels (image, around (line.end, 12)));

    // p = 1 (the counter standing at the cycle length): nothing away from the end point.
    image = e.paintAt (45.0f, 1000);
    EXPECT_FALSE (hasRingPixels (image, around (middle, 30)));
    EXPECT_FALSE (hasRingPixels (image, around (line.start, 12)));
}

TEST (EditorDrawing, WithoutASkinTheLineAndRingAreStillDrawn)
{
    EditorWithoutSkin e;
    ASSERT_FALSE (decodedSkin (e.access).isValid());

    const auto image = e.paintAt (45.0f, 250);
    const auto& line = lineAt (45.0f);
    const juce::Rectangle<float> ring { 338.90625f, 190.375f, 17.5f, 17.5f };
    const auto expected = expectedDrawing ({ line.start, line.end }, ring);

    EXPECT_TRUE (samePixels (image, expected, around (line.start)));
    EXPECT_TRUE (samePixels (image, expected, around (line.end)));
    EXPECT_TRUE (samePixels (image, expected, around (ring)));

    // Nothing stands for the skin.
    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (799, 0), juce::Point<int> (0, 499),
                         juce::Point<int> (799, 499), juce::Point<int> (400, 40) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();
}

TEST (EditorDrawing, LineAndRingAreDrawnOverTheSkin)
{
    ProcessorWithEditor p;
    setParameter (p.processor, ParameterIDs::angle, 45.0f);
    p.processor.engine.cyclePeriod = 1000;
    p.processor.engine.cycleCounter = 250;

    const auto image = paintEditor (*p.editor);
    const auto& line = lineAt (45.0f);
    const juce::Rectangle<float> ring { 338.90625f, 190.375f, 17.5f, 17.5f };
    // The reference gets the same decoded skin stretched underneath, so the three feature squares
    // and the top-left square all compare pixel for pixel.
    const auto expected = expectedDrawing ({ line.start, line.end }, ring, decodedSkin (p.access));

    EXPECT_TRUE (samePixels (image, expected, around (line.start)));
    EXPECT_TRUE (samePixels (image, expected, around (line.end)));
    EXPECT_TRUE (samePixels (image, expected, around (ring)));
    EXPECT_TRUE (samePixels (image, expected, { 0, 0, 40, 40 })) << "the skin";
}

TEST (EditorDrawing, CachedSkinGivesTheSamePixelsAsScalingTheSkinOnEveryPaint)
{
    ProcessorWithEditor p;
    const auto skin = decodedSkin (p.access);
    ASSERT_TRUE (skin.isValid());

    // Screens of several pixel densities, back to the first: the copy is remade for each. The
    // window is opaque (a host's window, or the black its plug-in view is laid on): the skin's
    // edge pixels are not quite fully covered by the scaled drawing.
    for (auto scale : { 1.0f, 1.25f, 1.5f, 2.0f, 1.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        const auto width = juce::roundToInt (800.0f * scale), height = juce::roundToInt (500.0f * scale);

        auto cached = blankImage (width, height, juce::Image::RGB);
        {
            juce::Graphics g (cached);
            g.addTransform (juce::AffineTransform::scale (scale));
            // drawSkin is the editor's cached path; the next block draws the decoded skin directly
            // under the same transform so the two can be compared.
            p.access.drawSkin (g);
        }

        auto direct = blankImage (width, height, juce::Image::RGB);
        {
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.drawImage (skin, window, juce::RectanglePlacement::stretchToFit);
        }

        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += cached.getPixelAt (x, y) != direct.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

TEST (EditorDrawing, SkinIsScaledOnceWhileTheScaleStaysTheSame)
{
    ProcessorWithEditor p;

    paintEditor (*p.editor);
    // The address of the cached copy's pixels after the first paint; the same address after the
    // second paint means the copy was not remade.
    const auto* firstCopy = p.access.scaledSkin.getPixelData();
    ASSERT_NE (firstCopy, nullptr);
    EXPECT_EQ (p.access.scaledSkin.getFormat(), juce::Image::RGB);

    paintEditor (*p.editor);
    EXPECT_EQ (p.access.scaledSkin.getPixelData(), firstCopy);
}
