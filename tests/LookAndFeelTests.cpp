#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

// Each control is painted alone into a transparent image with the editor's look-and-feel, and the
// picture is measured: where the bright parts lie and which colour they have.

using Editor = TamselAudioProcessorEditor;

namespace
{
    juce::Image paint (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    float brightness (juce::Colour colour)
    {
        return colour.getFloatAlpha() * (colour.getFloatRed() + colour.getFloatGreen() + colour.getFloatBlue()) / 3.0f;
    }

    // Brightness-weighted centre of the pixels that pass the filter.
    template <typename Filter>
    juce::Point<float> brightCentre (const juce::Image& image, Filter&& include)
    {
        double sum = 0, sumX = 0, sumY = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto pixel = image.getPixelAt (x, y); include (x, y, pixel))
                {
                    const auto weight = (double) brightness (pixel);
                    sum += weight;
                    sumX += weight * (x + 0.5);
                    sumY += weight * (y + 0.5);
                }

        return sum > 0 ? juce::Point<float> ((float) (sumX / sum), (float) (sumY / sum)) : juce::Point<float> (-1, -1);
    }

    float distance (int x, int y, juce::Point<float> centre)
    {
        return centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
    }

    // The most opaque pixel in an area: its colour is the colour drawn there.
    juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Colour best = juce::Colours::transparentBlack;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > best.getAlpha())
                    best = pixel;

        return best;
    }

    void expectRgbNear (juce::Colour actual, juce::uint32 expectedRgb)
    {
        const auto expected = juce::Colour (expectedRgb);
        EXPECT_NEAR (actual.getRed(), expected.getRed(), 3) << actual.toDisplayString (true).toStdString();
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 3) << actual.toDisplayString (true).toStdString();
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 3) << actual.toDisplayString (true).toStdString();
    }

    struct SliderOnLookAndFeel
    {
        SliderOnLookAndFeel (juce::LookAndFeel& lookAndFeel, juce::Slider::SliderStyle style, int width, int height)
        {
            slider.setSliderStyle (style);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
            slider.setLookAndFeel (&lookAndFeel);
            slider.setRange (0.0, 1.0);
            slider.setSize (width, height);
        }

        ~SliderOnLookAndFeel() { slider.setLookAndFeel (nullptr); }

        juce::Slider slider;
    };
}

//==============================================================================
struct LargeKnobCase { double position; float dotX, dotY; };

class LargeKnobDot : public testing::TestWithParam<LargeKnobCase> {};

TEST_P (LargeKnobDot, SitsOnItsArcAtTheValue)
{
    Editor::LargeRotarySliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel knob (lookAndFeel, juce::Slider::RotaryVerticalDrag, 100, 100);
    knob.slider.setValue (GetParam().position);

    const auto image = paint (knob.slider);

    // The dot (16 across, 36 from the centre) is the only bright thing inside the rim.
    const auto dot = brightCentre (image, [] (int x, int y, juce::Colour) { return distance (x, y, { 50, 50 }) < 46.0f; });
    EXPECT_NEAR (dot.x, GetParam().dotX, 0.2f);
    EXPECT_NEAR (dot.y, GetParam().dotY, 0.2f);

    // A black disc under it, a white rim around it.
    expectRgbNear (image.getPixelAt (50, 50), 0xff000000);
    EXPECT_GT (brightness (image.getPixelAt (50, 1)), 0.3f);
}

INSTANTIATE_TEST_SUITE_P (AtTheEndsAndTheMiddle, LargeKnobDot,
                          testing::Values (LargeKnobCase { 0.0, 28.84f, 79.12f },
                                           LargeKnobCase { 0.5, 50.0f, 14.0f },
                                           LargeKnobCase { 1.0, 71.16f, 79.12f }));

TEST (LargeKnob, DisabledStillShowsTheDot)
{
    Editor::LargeRotarySliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel knob (lookAndFeel, juce::Slider::RotaryVerticalDrag, 100, 100);
    knob.slider.setValue (0.5);
    knob.slider.setEnabled (false);

    const auto dot = brightCentre (paint (knob.slider), [] (int x, int y, juce::Colour) { return distance (x, y, { 50, 50 }) < 46.0f; });
    EXPECT_NEAR (dot.x, 50.0f, 0.2f);
    EXPECT_NEAR (dot.y, 14.0f, 0.2f);
}

TEST (LargeKnob, ArcsStayInvisible)
{
    Editor::LargeRotarySliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel knob (lookAndFeel, juce::Slider::RotaryVerticalDrag, 100, 100);
    knob.slider.setValue (1.0);

    // At the maximum both arcs pass the top, 36 from the centre; only the black disc shows there.
    expectRgbNear (paint (knob.slider).getPixelAt (50, 14), 0xff000000);
}

//==============================================================================
class SmallKnobPointer : public testing::TestWithParam<double> {};

TEST_P (SmallKnobPointer, TurnsWithTheValue)
{
    Editor::SmallRotarySliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel knob (lookAndFeel, juce::Slider::RotaryVerticalDrag, 37, 37);
    knob.slider.setValue (GetParam());

    const auto image = paint (knob.slider);
    const juce::Point<float> centre (18.5f, 18.5f);

    // The pointer runs from 3.52 to 17.2 from the centre; the rim lies at 17.5.
    const auto pointer = brightCentre (image, [centre] (int x, int y, juce::Colour)
                                       { return distance (x, y, centre) < 16.5f; });
    ASSERT_GT (pointer.x, 0.0f);

    const auto angle = 1.2f * juce::MathConstants<float>::pi + (float) GetParam() * 1.6f * juce::MathConstants<float>::pi;
    const auto expectedDirection = juce::Point<float> (std::sin (angle), -std::cos (angle));
    const auto direction = (pointer - centre) / pointer.getDistanceFrom (centre);
    EXPECT_NEAR (direction.x, expectedDirection.x, 0.03f);
    EXPECT_NEAR (direction.y, expectedDirection.y, 0.03f);
}

INSTANTIATE_TEST_SUITE_P (AtTheEndsAndTheMiddle, SmallKnobPointer, testing::Values (0.0, 0.5, 1.0));

TEST (SmallKnob, PointsStraightUpInTheMiddle)
{
    Editor::SmallRotarySliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel knob (lookAndFeel, juce::Slider::RotaryVerticalDrag, 37, 37);
    knob.slider.setValue (0.5);

    const auto image = paint (knob.slider);

    // 1.44 wide on x = 18.5: columns 18 (mostly) and 17 and 19 (a little); it reaches from
    // y = 14.98 up to y = 1.3, where it meets the rim at y = 1.
    for (int y = 3; y <= 13; ++y)
    {
        EXPECT_GT (brightness (image.getPixelAt (18, y)), 0.6f) << "y " << y;
        EXPECT_LT (brightness (image.getPixelAt (16, y)), 0.05f) << "y " << y;
        EXPECT_LT (brightness (image.getPixelAt (20, y)), 0.05f) << "y " << y;
    }

    EXPECT_LT (brightness (image.getPixelAt (18, 16)), 0.05f);
    EXPECT_LT (brightness (image.getPixelAt (18, 25)), 0.05f);
}

//==============================================================================
struct HorizontalCase { double position; float thumbX; };

class HorizontalSliderThumb : public testing::TestWithParam<HorizontalCase> {};

TEST_P (HorizontalSliderThumb, SitsOnTheTrackEnds)
{
    Editor::HorizontalSliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel slider (lookAndFeel, juce::Slider::LinearHorizontal, 178, 15);
    slider.slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider.slider.setColour (juce::Slider::trackColourId, juce::Colours::white);
    slider.slider.setValue (GetParam().position);

    const auto image = paint (slider.slider);

    // White (not cyan, not grey) pixels are the thumb, 15 across.
    const auto isWhite = [] (int, int, juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    const auto thumb = brightCentre (image, isWhite);
    EXPECT_NEAR (thumb.x, GetParam().thumbX, 0.2f);
    EXPECT_NEAR (thumb.y, 7.5f, 0.2f);
    EXPECT_GT (brightness (image.getPixelAt ((int) GetParam().thumbX + 6, 7)), 0.9f);
    EXPECT_LT (image.getPixelAt ((int) GetParam().thumbX + 9, 7).getRed(), 200); // ends at 7.5 from its centre
}

INSTANTIATE_TEST_SUITE_P (AtBothEnds, HorizontalSliderThumb,
                          testing::Values (HorizontalCase { 0.0, 15.0f }, HorizontalCase { 1.0, 163.0f }));

TEST (HorizontalSlider, ValueLineIsCyanOverTheGreyTrackWhateverTheTrackColour)
{
    Editor::HorizontalSliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel slider (lookAndFeel, juce::Slider::LinearHorizontal, 178, 15);
    slider.slider.setColour (juce::Slider::trackColourId, juce::Colours::white);
    slider.slider.setValue (0.5); // thumb at 89

    const auto image = paint (slider.slider);

    // The lines are 2 wide about y = 7.5, so row 7 is fully covered.
    EXPECT_EQ (image.getPixelAt (40, 7).getARGB(), 0xff00d1ffu);
    EXPECT_EQ (image.getPixelAt (140, 7).getARGB(), 0xff8a8a8au);
    EXPECT_EQ (image.getPixelAt (40, 2).getAlpha(), 0); // nothing but the lines and the thumb
}

TEST (HorizontalSlider, LayoutKeepsTheThumbRadiusFreeAtBothEnds)
{
    Editor::HorizontalSliderLookAndFeel lookAndFeel;
    SliderOnLookAndFeel slider (lookAndFeel, juce::Slider::LinearHorizontal, 178, 15);

    EXPECT_EQ (lookAndFeel.getSliderLayout (slider.slider).sliderBounds, juce::Rectangle<int> (15, 0, 148, 15));
}

//==============================================================================
struct SyncCase { bool on; juce::uint32 textRgb; };

class SyncSwitch : public testing::TestWithParam<SyncCase> {};

TEST_P (SyncSwitch, ShowsItsStateInDiscAndText)
{
    Editor::SyncButtonLookAndFeel lookAndFeel;
    juce::ToggleButton button ("Sync");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (50, 20);

    // Drawn once in the other state first: the text colour follows within the same paint.
    button.setToggleState (! GetParam().on, juce::dontSendNotification);
    paint (button);
    button.setToggleState (GetParam().on, juce::dontSendNotification);
    const auto image = paint (button);

    // The 10 x 10 box at (0, 1.75): its inside is white when on, empty when off; its ring is grey.
    const auto inside = image.getPixelAt (5, 6);

    if (GetParam().on)
        EXPECT_EQ (inside.getARGB(), 0xffffffffu);
    else
        EXPECT_EQ (inside.getAlpha(), 0);

    // Below the disc only the ring's outer half shows, grey either way.
    expectRgbNear (mostOpaquePixel (image, { 0, 12, 10, 1 }), 0xff8a8a8a);

    // "Sync" from x = 15, in white or grey.
    const auto text = mostOpaquePixel (image, { 15, 0, 35, 20 });
    EXPECT_GT (text.getAlpha(), 200);
    expectRgbNear (text, GetParam().textRgb);

    button.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (OnAndOff, SyncSwitch,
                          testing::Values (SyncCase { true, 0xffffffff }, SyncCase { false, 0xff8a8a8a }));

//==============================================================================
template <typename CaptionLookAndFeel>
class CaptionLookAndFeelTest : public testing::Test {};

using CaptionLookAndFeels = testing::Types<Editor::BigLabelLookAndFeel, Editor::SmallLabelLookAndFeel>;
TYPED_TEST_SUITE (CaptionLookAndFeelTest, CaptionLookAndFeels, testing::internal::DefaultNameGenerator);

TYPED_TEST (CaptionLookAndFeelTest, WhiteCaptionOnNothingAndACentredEditor)
{
    TypeParam lookAndFeel;
    juce::Label label ({}, "VOL");
    label.setLookAndFeel (&lookAndFeel);
    label.setSize (70, 20);

    const auto caption = paint (label);
    EXPECT_EQ (caption.getPixelAt (1, 1).getAlpha(), 0);                  // no background, no outline
    expectRgbNear (mostOpaquePixel (caption, { 0, 0, 70, 20 }), 0xffffffff); // white text

    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (editor->getJustificationType(), juce::Justification::centred);

    const auto editing = paint (label);
    EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);

    // The default editor background right to the edge: no outline drawn over it.
    const auto background = editor->findColour (juce::TextEditor::backgroundColourId);
    EXPECT_NEAR (editing.getPixelAt (0, 0).getAlpha(), background.getAlpha(), 2);
    expectRgbNear (editing.getPixelAt (0, 0), background.getARGB());

    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}
