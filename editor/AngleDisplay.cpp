#include "editor/PluginEditor.h"

namespace
{
    // Diameter of the ring as the source passes the listener, mid-cycle.
    constexpr float largestRingDiameter = 35.0f;
    const juce::Colour ringColour { 0xff00d1ff };

    // The skin scaled into bounds x scale physical pixels, pixel for pixel as a software context
    // with that scale factor draws it into bounds over black (the right and bottom edge pixels
    // are not quite fully covered, so the black shows through a little); null if the skin is.
    juce::Image makeScaledSkin (const juce::Image& skin, juce::Rectangle<int> bounds, float scale)
    {
        if (! skin.isValid())
            return {};

        juce::Image scaled (juce::Image::RGB,
                            juce::jmax (1, juce::roundToInt ((float) bounds.getWidth() * scale)),
                            juce::jmax (1, juce::roundToInt ((float) bounds.getHeight() * scale)),
                            true);
        juce::Graphics g (scaled);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.drawImage (skin, bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
        return scaled;
    }
}

void TamselAudioProcessorEditor::drawSkin (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (scale != scaledSkinScale)
    {
        // A skin that fails to decode leaves scaledSkin null, and nothing is drawn for it.
        scaledSkin = makeScaledSkin (juce::ImageCache::getFromMemory (skinData, skinDataSize), getLocalBounds(), scale);
        scaledSkinScale = scale;
    }

    // With the context's own scale this is a plain copy of pixels.
    if (scaledSkin.isValid())
        g.drawImageTransformed (scaledSkin, juce::AffineTransform::scale (1.0f / scale));
}

void TamselAudioProcessorEditor::paint (juce::Graphics& g)
{
    drawSkin (g);

    // The start point runs clockwise round a rhombus about the centre (399.625, 223.75) as the
    // angle grows: left corner at 0 degrees, top at 90, right at 180, bottom at 270; the end
    // point is its mirror image through the centre.
    const float a = apvts.getRawParameterValue (ParameterIDs::angle)->load();
    float x1, x2, y1, y2;

    if (a < 180.0f)
    {
        x1 = 191.75f + (a / 180.0f) * 415.75f;
        x2 = 607.5f - (a / 180.0f) * 415.75f;
    }
    else
    {
        x1 = 607.5f - ((a - 180.0f) / 180.0f) * 415.75f;
        x2 = 191.75f + ((a - 180.0f) / 180.0f) * 415.75f;
    }

    if (a < 90.0f)
    {
        y1 = 223.75f - (a / 90.0f) * 98.5f;
        y2 = 223.75f + (a / 90.0f) * 98.5f;
    }
    else if (a < 180.0f)
    {
        y1 = 125.25f + ((a - 90.0f) / 90.0f) * 98.5f;
        y2 = 322.25f - ((a - 90.0f) / 90.0f) * 98.5f;
    }
    else if (a < 270.0f)
    {
        y1 = 223.75f + ((a - 180.0f) / 90.0f) * 98.5f;
        y2 = 223.75f - ((a - 180.0f) / 90.0f) * 98.5f;
    }
    else
    {
        y1 = 322.25f - ((a - 270.0f) / 90.0f) * 98.5f;
        y2 = 125.25f + ((a - 270.0f) / 90.0f) * 98.5f;
    }

    g.setColour (juce::Colours::white);
    g.drawLine (x1, y1, x2, y2, 1.0f);

    // The ring travels from the start point to the end point once per cycle, growing until the
    // middle of the cycle and shrinking back to nothing at its end.
    const float p = audioProcessor.getCycleProgress();
    const float d = p < 0.5f ? (p + p) * largestRingDiameter
                             : largestRingDiameter - ((p - 0.5f) * 2.0f) * largestRingDiameter;
    const float cx = x1 + (x2 - x1) * p;
    const float cy = y1 + (y2 - y1) * p;

    g.setColour (ringColour);
    g.drawEllipse (cx - d * 0.5f, cy - d * 0.5f, d, d, 3.0f);
}
