// Draws the editor's skin, resources/Tamsel Skin.png: a 3200 x 2000 RGBA PNG, four times the
// 800 x 500 window. Everything is seeded, so a run gives the same picture every time.
//
//   TamselSkinGenerator "resources/Tamsel Skin.png"
//
// The skin is drawn a quarter size by a bilinear sampler that reads only 2 x 2 of every 4 x 4 skin
// pixels, so nothing in it is finer than a few skin pixels: stars and lines are soft and wide.

#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
    constexpr int skinWidth = 3200;
    constexpr int skinHeight = 2000;
    // Each window pixel is 4 x 4 skin pixels, so both window helpers convert window coordinates
    // into skin ones. For example, window (400, 46) becomes (1600, 184).
    constexpr float unit = 4.0f;                                // skin pixels per window pixel
    // Given in skin pixels, unlike the window-pixel coordinates elsewhere. Many of the gradients
    // below are centred on it.
    const juce::Point<float> glowCentre { 1598.5f, 895.0f };    // the angle line's centre

    juce::Point<float> window (float x, float y) { return { x * unit, y * unit }; }
    juce::Rectangle<float> window (float x, float y, float w, float h) { return { x * unit, y * unit, w * unit, h * unit }; }

    // Where the controls and captions sit (window pixels, with a margin): bright stars stay out.
    const juce::Rectangle<float> controlAreas[] {
        { 25, 130, 165, 185 }, { 615, 130, 165, 205 },         // large knobs with captions, switch
        { 280, 355, 245, 75 },                                 // small knobs with captions
        { 0, 440, 800, 60 },                                   // horizontal sliders with captions
        { 200, 10, 400, 80 }                                   // title
    };

    // controlAreas are in window pixels, so the skin point is divided by unit first. Skin (400,
    // 600) becomes window (100, 150), which is inside the first area.
    bool inControlArea (juce::Point<float> skinPoint)
    {
        for (auto area : controlAreas)
            if (area.contains (skinPoint / unit))
                return true;
        return false;
    }

    //==============================================================================
    // Smooth value noise on a seeded lattice, summed over octaves: values about 0 to 1.
    class FractalNoise
    {
    public:
        // The lattice's values are drawn from the shared generator, so its contents depend on how
        // many numbers were drawn before it. Construction order therefore changes the picture.
        FractalNoise (juce::Random& random, int latticeSize) : size (latticeSize)
        {
            lattice.resize ((size_t) (size * size));
            for (auto& v : lattice)
                v = random.nextFloat();
        }

        // Each octave samples at 2.03 times the previous frequency, offset so lattice points do
        // not line up, with half the amplitude. Dividing by the summed amplitudes keeps the result
        // within the lattice's 0 to 1. With two octaves, for example, the weights are 0.5 and 0.25
        // and the total is 0.75.
        float operator() (float x, float y, int octaves) const
        {
            float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
            for (int o = 0; o < octaves; ++o)
            {
                sum += amplitude * smooth (x, y);
                total += amplitude;
                x = x * 2.03f + 17.1f;
                y = y * 2.03f + 5.3f;
                amplitude *= 0.5f;
            }
            return sum / total;
        }

    private:
        float at (int x, int y) const
        {
            // Both coordinates wrap into 0 .. size - 1, negatives included. With size 64, ((-1 %
            // 64) + 64) % 64 is 63, so the noise repeats every size cells.
            return lattice[(size_t) (((y % size + size) % size) * size + ((x % size + size) % size))];
        }

        // This interpolates bilinearly between the four surrounding lattice values. The weights
        // are eased by 3f² - 2f³, which has zero slope at lattice points, so cells join without
        // creases. For example, f = 0.25 becomes 0.15625, and 0.5 stays 0.5.
        float smooth (float x, float y) const
        {
            const auto ix = (int) std::floor (x), iy = (int) std::floor (y);
            auto fx = x - (float) ix, fy = y - (float) iy;
            fx = fx * fx * (3.0f - 2.0f * fx);
            fy = fy * fy * (3.0f - 2.0f * fy);
            const auto top = at (ix, iy) + (at (ix + 1, iy) - at (ix, iy)) * fx;
            const auto bottom = at (ix, iy + 1) + (at (ix + 1, iy + 1) - at (ix, iy + 1)) * fx;
            return top + (bottom - top) * fy;
        }

        int size;
        std::vector<float> lattice;
    };

    //==============================================================================
    void paintSky (juce::Graphics& g)
    {
        // A vertical linear gradient, from the top edge to the bottom.
        g.setGradientFill ({ juce::Colour (0xff060a1c), 0.0f, 0.0f,
                             juce::Colour (0xff0b0720), 0.0f, (float) skinHeight, false });
        g.fillAll();

        // A deeper blue round the middle, where the source passes.
        g.setGradientFill ({ juce::Colour (0xff162a66).withAlpha (0.85f), glowCentre,
                             juce::Colour (0xff162a66).withAlpha (0.0f), glowCentre.translated (1500.0f, 0.0f), true });
        g.fillAll();
    }

    // Faint clouds of violet and teal, made a quarter size and scaled up smoothly.
    void paintNebula (juce::Graphics& g, juce::Random& random)
    {
        // Both fields take their values from the shared generator before any star does, density
        // first.
        const FractalNoise density (random, 64), hue (random, 64);
        // Drawn at a quarter size (800 x 500) and stretched to the full skin below, so each cloud
        // pixel covers 4 x 4 skin pixels.
        juce::Image clouds (juce::Image::ARGB, skinWidth / 4, skinHeight / 4, true);
        juce::Image::BitmapData pixels (clouds, juce::Image::BitmapData::writeOnly);

        const juce::Colour violet (0xff5a2a9c), teal (0xff14708c), rose (0xff8c2a6e);

        for (int y = 0; y < clouds.getHeight(); ++y)
        {
            for (int x = 0; x < clouds.getWidth(); ++x)
            {
                // 90 cloud pixels per lattice cell, so the 800-pixel width spans about 8.9 of the
                // 64 cells and never repeats.
                const auto nx = (float) x / 90.0f, ny = (float) y / 90.0f;
                auto d = density (nx, ny, 6);
                // Density below 0.36 becomes clear sky. The rest is stretched so 0.36 + 1/2.4,
                // about 0.78, reaches full, and squaring then thins the faint edges.
                d = juce::jlimit (0.0f, 1.0f, (d - 0.36f) * 2.4f);
                d = d * d;

                // A broad diagonal band across the sky carries most of the cloud.
                const auto band = std::exp (-std::pow (((float) y - 0.35f * (float) x - 230.0f) / 260.0f, 2.0f));
                // Hue is sampled at 0.6 times the scale and offset, so it varies more broadly than
                // density and independently of it. Below 0.5 it blends violet to teal, above 0.5
                // teal to rose.
                const auto h = hue (nx * 0.6f + 3.0f, ny * 0.6f, 3);
                const auto colour = h < 0.5f ? violet.interpolatedWith (teal, h * 2.0f)
                                             : teal.interpolatedWith (rose, (h - 0.5f) * 2.0f);
                // Outside the band a cloud keeps 35% of its density as alpha; on the band's centre
                // line it keeps all of it.
                pixels.setPixelColour (x, y, colour.withAlpha (juce::jlimit (0.0f, 1.0f, d * (0.35f + 0.65f * band))));
            }
        }

        // High-quality resampling smooths the 4x enlargement. Opacity is set back to 1 so that
        // later layers are not dimmed.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (0.8f);
        g.drawImage (clouds, juce::Rectangle<float> (0.0f, 0.0f, (float) skinWidth, (float) skinHeight));
        g.setOpacity (1.0f);
    }

    void paintStar (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
    {
        // A radial fade runs from the full colour at the centre to transparent at radius. The
        // stops at a quarter and just over half the radius keep a bright core and a soft skirt.
        // The ellipse is exactly the gradient's extent.
        juce::ColourGradient glow (colour, centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
        glow.addColour (0.25, colour.withMultipliedAlpha (0.8f));
        glow.addColour (0.55, colour.withMultipliedAlpha (0.22f));
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    }

    // Four soft spikes, as a telescope draws its brightest stars.
    void paintFlare (juce::Graphics& g, juce::Point<float> centre, float length, juce::Colour colour)
    {
        for (auto vertical : { false, true })
        {
            // Two thin ellipses, one horizontal and one vertical, each 5 skin pixels across and 2
            // * length long. Each fades radially from 0.55 alpha at the centre to nothing at its
            // tip, whatever alpha colour had.
            const auto end = vertical ? juce::Point<float> (0.0f, length) : juce::Point<float> (length, 0.0f);
            juce::ColourGradient spike (colour.withAlpha (0.55f), centre, colour.withAlpha (0.0f), centre + end, true);
            g.setGradientFill (spike);
            const auto area = vertical ? juce::Rectangle<float> (5.0f, length * 2.0f) : juce::Rectangle<float> (length * 2.0f, 5.0f);
            g.fillEllipse (area.withCentre (centre));
        }
    }

    juce::Colour starColour (juce::Random& random)
    {
        // About 55% of stars get the first tint, 30% the second and 15% the third.
        const auto tint = random.nextFloat();
        if (tint < 0.55f) return juce::Colour (0xffeef4ff);
        if (tint < 0.85f) return juce::Colour (0xffbcd8ff);
        return juce::Colour (0xffffe2c4);
    }

    void paintStars (juce::Graphics& g, juce::Random& random)
    {
        const auto randomPoint = [&random]
        {
            // Each call draws two numbers from the generator, x first.
            return juce::Point<float> (random.nextFloat() * (float) skinWidth, random.nextFloat() * (float) skinHeight);
        };

        // Dust: many faint, small stars.
        for (int i = 0; i < 2600; ++i)
            paintStar (g, randomPoint(), 4.0f + random.nextFloat() * 3.5f,
                       starColour (random).withAlpha (0.18f + 0.45f * random.nextFloat() * random.nextFloat()));

        // Brighter stars, fewer of them.
        for (int i = 0; i < 260; ++i)
            paintStar (g, randomPoint(), 7.0f + random.nextFloat() * 6.0f,
                       starColour (random).withAlpha (0.55f + 0.4f * random.nextFloat()));

        // A few bright ones with spikes, kept clear of the controls and the title.
        for (int placed = 0; placed < 16;)
        {
            // Candidates inside a control area, or within 700 skin pixels (175 window pixels) of
            // the glow, are skipped without being counted. The loop ends only when 16 have been
            // placed, and rejected candidates still use up random numbers.
            const auto centre = randomPoint();
            if (inControlArea (centre) || centre.getDistanceFrom (glowCentre) < 700.0f)
                continue;

            const auto colour = starColour (random);
            // Each star gets a wide halo at half alpha, a small full-colour core, and then spikes
            // on top.
            paintStar (g, centre, 30.0f + random.nextFloat() * 22.0f, colour.withAlpha (0.5f));
            paintStar (g, centre, 10.0f + random.nextFloat() * 4.0f, colour);
            paintFlare (g, centre, 60.0f + random.nextFloat() * 70.0f, colour);
            ++placed;
        }
    }

    //==============================================================================
    // The bright glow at the angle line's centre, with a long horizontal streak through it.
    void paintGlow (juce::Graphics& g)
    {
        // A radial gradient from colour at glowCentre to transparent at radius. Each stop scales
        // the colour's own alpha: in the 1150 layer at 0.30 alpha, 30% of the radius has 0.30 ×
        // 0.55 = 0.165.
        const auto radial = [&g] (float radius, juce::Colour colour, std::initializer_list<std::pair<double, float>> stops)
        {
            juce::ColourGradient gradient (colour, glowCentre, colour.withAlpha (0.0f), glowCentre.translated (radius, 0.0f), true);
            for (auto [position, alpha] : stops)
                gradient.addColour (position, colour.withMultipliedAlpha (alpha));
            g.setGradientFill (gradient);
            g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (glowCentre));
        };

        // Four layers, the largest and faintest first, each smaller and brighter one painted over
        // the last.
        radial (1150.0f, juce::Colour (0xff3a4fd0).withAlpha (0.30f), { { 0.3, 0.55f }, { 0.6, 0.18f } });
        radial (560.0f, juce::Colour (0xff45b8ff).withAlpha (0.45f), { { 0.25, 0.45f }, { 0.55, 0.12f } });
        radial (220.0f, juce::Colour (0xffbfeaff).withAlpha (0.85f), { { 0.2, 0.55f }, { 0.5, 0.18f } });
        radial (70.0f, juce::Colour (0xfff4fbff), { { 0.4, 0.6f }, { 0.7, 0.2f } });

        // The streak: an ellipse squashed flat, fading towards its ends.
        for (auto [halfWidth, halfHeight, alpha] : { std::tuple { 900.0f, 22.0f, 0.14f }, std::tuple { 480.0f, 7.0f, 0.35f } })
        {
            // The gradient's radius is halfWidth but the ellipse is only halfHeight tall. The fade
            // therefore follows horizontal distance, and the streak stays bright across its thin
            // height.
            juce::ColourGradient streak (juce::Colour (0xff9fe4ff).withAlpha (alpha), glowCentre,
                                         juce::Colour (0xff9fe4ff).withAlpha (0.0f), glowCentre.translated (halfWidth, 0.0f), true);
            g.setGradientFill (streak);
            g.fillEllipse (juce::Rectangle<float> (halfWidth * 2.0f, halfHeight * 2.0f).withCentre (glowCentre));
        }
    }

    // Faint orbits round the rhombus that the angle line sweeps.
    void paintOrbits (juce::Graphics& g)
    {
        for (auto [halfWidth, halfHeight, alpha] : { std::tuple { 240.0f, 118.0f, 0.16f },
                                                     std::tuple { 285.0f, 142.0f, 0.08f } })
        {
            // The sizes are window pixels, scaled by window, while glowCentre is already in skin
            // pixels. A 240 x 118 half-size becomes 1920 x 944 skin pixels.
            const auto area = window (0.0f, 0.0f, halfWidth * 2.0f, halfHeight * 2.0f).withCentre (glowCentre);
            // A vertical fade from alpha at the top to a quarter of it at the bottom, drawn as a
            // 4-skin-pixel (one window pixel) outline.
            juce::ColourGradient fade (juce::Colour (0xff8fd8ff).withAlpha (alpha), area.getCentreX(), area.getY(),
                                       juce::Colour (0xff8fd8ff).withAlpha (alpha * 0.25f), area.getCentreX(), area.getBottom(), false);
            g.setGradientFill (fade);
            g.drawEllipse (area, 4.0f);
        }
    }

    // A dark well under a knob with a faint ring round it, and ticks along its travel (7 o'clock
    // to 5 o'clock) if it has room for them.
    void paintKnobSeat (juce::Graphics& g, juce::Point<float> centre, float knobRadius, float ringGap, int ticks)
    {
        // The centre, knob radius and ring gap arrive in window pixels and are converted here.
        const auto c = window (centre.x, centre.y);
        const auto r = knobRadius * unit;

        // The well darkens out to 1.55 r; the filled ellipse of diameter 3.1 r holds exactly that
        // gradient.
        juce::ColourGradient well (juce::Colour (0xff02030a).withAlpha (0.75f), c,
                                   juce::Colour (0xff02030a).withAlpha (0.0f), c.translated (r * 1.55f, 0.0f), true);
        well.addColour (0.6, juce::Colour (0xff02030a).withAlpha (0.55f));
        g.setGradientFill (well);
        g.fillEllipse (juce::Rectangle<float> (r * 3.1f, r * 3.1f).withCentre (c));

        const auto ringRadius = r + ringGap * unit;
        g.setColour (juce::Colour (0xff9fdcff).withAlpha (0.22f));
        g.drawEllipse (juce::Rectangle<float> (ringRadius * 2.0f, ringRadius * 2.0f).withCentre (c), 4.0f);

        // Angles run clockwise from 12 o'clock, with direction (sin, -cos) in a y-down space. So
        // 1.2π (216°) is about 7 o'clock and 2.8π (504°, the same as 144°) is about 5 o'clock, a
        // sweep of 288°.
        const auto start = juce::MathConstants<float>::pi * 1.2f, end = juce::MathConstants<float>::pi * 2.8f;
        for (int i = 0; i < ticks; ++i)
        {
            // Ticks are spread evenly from start to end; 11 ticks are 28.8° apart. With 0 ticks
            // the loop is skipped, as for the small knobs.
            const auto angle = start + (end - start) * (float) i / (float) (ticks - 1);
            // Major ticks are both ends and the middle; with 11 ticks those are indices 0, 5 and
            // 10.
            const auto major = i == 0 || i == ticks - 1 || i == ticks / 2;
            const auto inner = ringRadius + 3.0f * unit;
            const auto outer = inner + (major ? 5.0f : 3.0f) * unit;
            const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
            g.setColour (juce::Colours::white.withAlpha (major ? 0.55f : 0.28f));
            g.drawLine ({ c + direction * inner, c + direction * outer }, major ? 6.0f : 4.5f);
        }
    }

    // A translucent strip behind the horizontal sliders, with a lit top edge.
    void paintSliderDeck (juce::Graphics& g)
    {
        // The deck covers window rows 442 to 500, within the sliders' control area.
        const auto deck = window (0.0f, 442.0f, 800.0f, 58.0f);
        g.setGradientFill ({ juce::Colour (0xff03040d).withAlpha (0.35f), 0.0f, deck.getY(),
                             juce::Colour (0xff03040d).withAlpha (0.75f), 0.0f, deck.getBottom(), false });
        g.fillRect (deck);

        // Transparent at both ends and brightest at the middle stop, so the lit top edge fades
        // towards the sides.
        juce::ColourGradient edge (juce::Colour (0xff7fd6ff).withAlpha (0.0f), 0.0f, 0.0f,
                                   juce::Colour (0xff7fd6ff).withAlpha (0.0f), (float) skinWidth, 0.0f, false);
        edge.addColour (0.5, juce::Colour (0xff7fd6ff).withAlpha (0.55f));
        g.setGradientFill (edge);
        g.fillRect (deck.withHeight (4.0f));

        // Small dividers between the three slider places.
        for (auto x : { 252.5f, 547.0f })
        {
            // Dividers sit at window x 252.5 and 547. Each is 4 skin pixels wide, centred on x,
            // and fades downwards.
            g.setGradientFill ({ juce::Colours::white.withAlpha (0.18f), x * unit, deck.getY() + 14.0f * unit,
                                 juce::Colours::white.withAlpha (0.0f), x * unit, deck.getBottom() - 4.0f * unit, false });
            g.fillRect (juce::Rectangle<float> (x * unit - 2.0f, deck.getY() + 10.0f * unit, 4.0f, 40.0f * unit));
        }
    }

    //==============================================================================
    juce::Path titlePath (const juce::String& text, juce::Font font, float letterSpacing, juce::Point<float> centre)
    {
        // The extra kerning is a proportion of the font height. The text is laid out at the origin
        // and moved afterwards.
        font.setExtraKerningFactor (letterSpacing);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);

        // Centre the letters' ink, ignoring the spacing after the last one.
        const auto ink = path.getBounds();
        // Moves the path so the centre of its ink bounds lands on centre.
        path.applyTransform (juce::AffineTransform::translation (centre.x - ink.getCentreX(), centre.y - ink.getCentreY()));
        return path;
    }

    void paintTitle (juce::Graphics& g)
    {
        // The typeface comes from font data built into the program, so the title does not depend
        // on installed fonts.
        auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansBold_ttf, (size_t) BinaryData::DMSansBold_ttfSize);
        juce::Font font (typeface);
        // 40 window pixels tall.
        font.setHeight (40.0f * unit);

        const auto centre = window (400.0f, 46.0f);
        const auto title = titlePath ("TAMSEL", font, 0.42f, centre);
        const auto ink = title.getBounds();

        // Hairlines either side of the title, fading outwards.
        for (auto side : { -1.0f, 1.0f })
        {
            // Each hairline starts 22 window pixels from the ink and runs 170 outwards; side -1
            // runs to the left. jmin and abs give a valid rectangle when outer lies left of inner.
            const auto inner = side < 0 ? ink.getX() - 22.0f * unit : ink.getRight() + 22.0f * unit;
            const auto outer = inner + side * 170.0f * unit;
            g.setGradientFill ({ juce::Colour (0xffa8e6ff).withAlpha (0.6f), inner, centre.y,
                                 juce::Colour (0xffa8e6ff).withAlpha (0.0f), outer, centre.y, false });
            g.fillRect (juce::Rectangle<float> (juce::jmin (inner, outer), centre.y - 2.0f, std::abs (outer - inner), 4.0f));

            // A dot sits 2 window pixels beyond the hairline's inner end.
            const auto dot = juce::Rectangle<float> (4.0f * unit, 4.0f * unit).withCentre ({ inner + side * 2.0f * unit, centre.y });
            g.setColour (juce::Colour (0xffa8e6ff).withAlpha (0.75f));
            g.fillEllipse (dot);
        }

        // The shadows are drawn before the fill so the letters cover them: first a wide glow with
        // no offset, then a tight dark shadow 10 skin pixels down.
        juce::DropShadow (juce::Colour (0xff2fb6ff).withAlpha (0.7f), 110, {}).drawForPath (g, title);
        juce::DropShadow (juce::Colour (0xff000000).withAlpha (0.6f), 18, { 0, 10 }).drawForPath (g, title);

        // A vertical gradient over the letters' ink, from white at the top.
        g.setGradientFill ({ juce::Colours::white, 0.0f, ink.getY(),
                             juce::Colour (0xff9ad8ff), 0.0f, ink.getBottom(), false });
        g.fillPath (title);
    }

    // Darker towards the corners, so the eye rests on the middle.
    void paintVignette (juce::Graphics& g)
    {
        // The vignette is radial from glowCentre, with a radius equal to the distance to the
        // top-left corner, about 1832 skin pixels. The stop at 0.55 keeps the inner 55% of that
        // distance clear before the darkening begins.
        juce::ColourGradient vignette (juce::Colours::transparentBlack, glowCentre,
                                       juce::Colours::black.withAlpha (0.55f), { 0.0f, 0.0f }, true);
        vignette.addColour (0.55, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        g.fillAll();
    }

    // A hairline frame just inside the window's edge, lit a little more along the top.
    void paintFrame (juce::Graphics& g)
    {
        // The frame sits 5 window pixels inside the edge, with 6-window-pixel corners and a
        // 4-skin-pixel line.
        const auto frame = window (5.0f, 5.0f, 790.0f, 490.0f);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.16f), 0.0f, frame.getY(),
                             juce::Colours::white.withAlpha (0.05f), 0.0f, frame.getBottom(), false });
        g.drawRoundedRectangle (frame, 6.0f * unit, 4.0f);
    }

    juce::Image drawSkin()
    {
        // Starts fully transparent; the sky's first fill covers all of it.
        juce::Image skin (juce::Image::ARGB, skinWidth, skinHeight, true);
        juce::Graphics g (skin);
        // A single seeded generator is shared by the nebula and the stars in this order. Changing
        // how many numbers any step draws changes everything drawn after it.
        juce::Random random (0x7a45e1);

        // Later layers paint over earlier ones. The vignette comes before the stars so they are
        // not darkened, and the seats, deck, title and frame come last, over everything.
        paintSky (g);
        paintNebula (g, random);
        paintVignette (g);
        paintStars (g, random);
        paintGlow (g);
        paintOrbits (g);

        paintKnobSeat (g, { 105.0f, 218.0f }, 50.0f, 7.0f, 11);
        paintKnobSeat (g, { 694.0f, 218.0f }, 50.0f, 7.0f, 11);
        // Three small seats without ticks, 75 window pixels apart, at x 324.5, 399.5 and 474.5.
        for (int i = 0; i < 3; ++i)
            paintKnobSeat (g, { 324.5f + 75.0f * (float) i, 384.5f }, 18.5f, 4.5f, 0);

        paintSliderDeck (g);
        paintTitle (g);
        paintFrame (g);
        return skin;
    }

    // The skin is opaque: force every alpha to full, so that no pixel depends on what it is drawn over.
    void makeOpaque (juce::Image& image)
    {
        // Opened read-write so each pixel is read and rewritten in place, keeping its colour and
        // setting alpha to 255.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                pixels.setPixelColour (x, y, pixels.getPixelColour (x, y).withAlpha ((juce::uint8) 255));
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: TamselSkinGenerator <output.png>\n";
        return 2;
    }

    // Keeps JUCE's GUI subsystem initialised for the whole run.
    juce::ScopedJuceInitialiser_GUI juce;

    auto skin = drawSkin();
    makeOpaque (skin);

    // A relative name resolves against the working directory. An existing file is deleted first
    // because FileOutputStream appends to a file that already exists.
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    output.deleteFile();
    juce::FileOutputStream stream (output);
    // Exit code 1 if the file cannot be opened or the PNG cannot be written; 2 for usage errors.
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (skin, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << "\n";
    return 0;
}
