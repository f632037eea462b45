/*
 * Draws the editor's controls in its own style: a large knob with arcs, a dot and a rim; a small
 * knob with a white pointer; a horizontal slider with a grey track, a cyan value line and a white
 * thumb; a round sync switch; and caption text editors that centre their text and draw no outline.
 * Helpers in the anonymous namespace hold the colour setup and geometry that pairs of similar
 * classes share. The switch passes its tick state from drawTickBox to drawToggleButton through a
 * text colour stored on the look-and-feel, so the tick box has to be drawn before the text.
 */
#include "editor/PluginEditor.h"

#include "BinaryData.h"

// The editor's six look-and-feels. Each sets its colours on itself when constructed, so they stand
// before any control uses it; drawing reads colours through the control, where a colour set on the
// control itself wins. All drawing arithmetic is single-precision.

using Editor = TamselAudioProcessorEditor;

namespace
{
    // Parsed from ARGB hex strings once, at static initialisation, and shared by every instance of
    // these look-and-feels.
    const juce::Colour valueLineCyan = juce::Colour::fromString ("FF00D1FF");
    const juce::Colour midGrey       = juce::Colour::fromString ("FF8a8a8a");

    // The framework's rotary knob colours: a white dot and two arcs made invisible.
    void setRotaryColours (juce::LookAndFeel& lookAndFeel)
    {
        lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        // The large knob strokes its arcs in these colours through slider.findColour, so both arcs
        // stay invisible unless a slider sets its own outline or fill colour.
        lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
        lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);
    }

    // A caption is white text on no background, with no outline even while edited.
    void setCaptionColours (juce::LookAndFeel& lookAndFeel)
    {
        lookAndFeel.setColour (juce::Label::textColourId, juce::Colours::white);
        lookAndFeel.setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
        lookAndFeel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
        lookAndFeel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentWhite);
    }

    // A caption's text editor shows the typed text centred on the default editor background.
    void fillCentredTextEditorBackground (juce::LookAndFeel_V2& lookAndFeel, juce::Graphics& g,
                                          int width, int height, juce::TextEditor& editor)
    {
        // Checked first so that only the first draw after the editor appears changes its
        // justification; later draws leave the editor untouched.
        if (editor.getJustificationType() != juce::Justification::centred)
            editor.setJustification (juce::Justification::centred);

        // The qualified call skips virtual dispatch. A plain call would reach the caller's own
        // override, which calls this helper again and never returns.
        lookAndFeel.LookAndFeel_V2::fillTextEditorBackground (g, width, height, editor);
    }

    // The black disc under a large knob and the white rim over it, in the slider's own coordinates.
    juce::Rectangle<float> knobFace (int width, int height)
    {
        // Insets one pixel on each side so the 1-pixel stroke stays inside the slider: a 100 by
        // 100 knob gives a face at 1,1 that is 98 across.
        return { 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f };
    }
}

//==============================================================================
Editor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel()
{
    setRotaryColours (*this);
}

void Editor::LargeRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                             juce::Slider& slider)
{
    // The face is filled first and the rim drawn last, so the arcs and dot sit between them.
    g.setColour (juce::Colours::black);
    g.fillEllipse (knobFace (width, height));

    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill    = slider.findColour (juce::Slider::rotarySliderFillColourId);

    // The arcs keep a 10-pixel margin, clamped at zero for tiny sliders. A 100 by 100 knob at 0,0
    // gives bounds 10,10,80,80, a radius of 40, a line width of min(20, 8) = 8, an arc radius of
    // 36 and a centre at 50,50.
    const juce::Rectangle<float> bounds ((float) x + 10.0f, (float) y + 10.0f,
                                         juce::jmax (0.0f, (float) width - 20.0f),
                                         juce::jmax (0.0f, (float) height - 20.0f));

    const auto radius    = 0.5f * juce::jmin (bounds.getWidth(), bounds.getHeight());
    // sliderPos runs from 0 to 1 across the rotary range, so 0.5 puts toAngle halfway between the
    // start and end angles.
    const auto toAngle   = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto lineW     = juce::jmin (0.5f * radius, 8.0f);
    const auto arcRadius = radius - 0.5f * lineW;
    const auto centreX   = bounds.getX() + 0.5f * bounds.getWidth();
    const auto centreY   = bounds.getY() + 0.5f * bounds.getHeight();
    const juce::PathStrokeType arcStroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (outline);
    g.strokePath (backgroundArc, arcStroke);

    // A disabled knob shows no value arc, yet its dot still marks the value.
    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
        g.setColour (fill);
        g.strokePath (valueArc, arcStroke);
    }

    const auto dotSize    = 2.0f * lineW;
    // Angles here are measured clockwise from twelve o'clock, while cos and sin start at three
    // o'clock, hence the quarter-turn shift. At angle 0 in the example above, the dot's centre is
    // at 50,14 and it is 16 across.
    const auto dotCentreX = centreX + arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi);
    const auto dotCentreY = centreY + arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (dotCentreX - 0.5f * dotSize, dotCentreY - 0.5f * dotSize, dotSize, dotSize);

    g.setColour (juce::Colours::white);
    g.drawEllipse (knobFace (width, height), 1.0f);
}

juce::Slider::SliderLayout Editor::LargeRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // Takes the LookAndFeel_V2 layout explicitly rather than any version a nearer base class might
    // supply.
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::SmallRotarySliderLookAndFeel::SmallRotarySliderLookAndFeel()
{
    setRotaryColours (*this);
}

// Drawn in fixed white: neither the slider's colours nor its enabled state change this knob.
void Editor::SmallRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                             juce::Slider&)
{
    // A 37 by 37 knob gives a radius of 18, a pointer length of 14.4 and a thickness of 1.44.
    const auto radius = juce::jmin (width / 2, height / 2); // integer halves, truncated
    const auto length = 0.8f * (float) radius;
    const auto thickness = 0.1f * length;

    juce::Path pointer;
    // Built pointing straight up from the origin. With a length of 14.4 it spans from 17.2 to
    // about 3.5 pixels above the centre, leaving a gap at the middle, and its tip stays inside the
    // rim at 17.5.
    pointer.addRoundedRectangle (-0.5f * thickness, -(length + 2.8f), thickness, 0.95f * length, 0.2f, 0.2f);

    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // Rotating before translating turns the pointer about the knob's centre. Translating first
    // would swing it around the slider's corner.
    pointer.applyTransform (juce::AffineTransform::rotation (angle)
                                .translated ((float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height));

    g.setColour (juce::Colours::white);
    g.fillPath (pointer);

    g.setColour (juce::Colours::white);
    g.drawEllipse (knobFace (width, height), 1.0f);
}

juce::Slider::SliderLayout Editor::SmallRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel()
{
    setColour (juce::Slider::thumbColourId, juce::Colours::white);
    setColour (juce::Slider::backgroundColourId, midGrey);
}

void Editor::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The editor's sliders are all horizontal; any other style keeps the framework's drawing.
    if (style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // sliderPos already comes as a pixel x position, so the value point needs no scaling.
    const auto middleY = (float) y + 0.5f * (float) height;
    const juce::Point<float> start ((float) x, middleY);
    const juce::Point<float> end ((float) x + (float) width, middleY);
    const juce::Point<float> valuePoint (sliderPos, middleY);
    const juce::PathStrokeType lineStroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundLine;
    backgroundLine.startNewSubPath (start);
    backgroundLine.lineTo (end);
    // Grey comes from the constructor. The editor sets only the thumb and track colours on its
    // sliders, so this background colour is not overridden there.
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (backgroundLine, lineStroke);

    // The slider's own track colour is not read: the value line is always cyan.
    juce::Path valueLine;
    valueLine.startNewSubPath (start);
    valueLine.lineTo (valuePoint);
    g.setColour (valueLineCyan);
    g.strokePath (valueLine, lineStroke);

    // The "radius" serves as the thumb's diameter.
    const auto thumbSize = (float) getSliderThumbRadius (slider);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    // Centred on the value point. On the editor's 15-pixel-high sliders, the 15-pixel thumb fills
    // the slider's full height.
    g.fillEllipse (valuePoint.x - 0.5f * thumbSize, valuePoint.y - 0.5f * thumbSize, thumbSize, thumbSize);
}

int Editor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // Used above as the thumb's width and height.
    return 15;
}

juce::Slider::SliderLayout Editor::HorizontalSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::SyncButtonLookAndFeel::SyncButtonLookAndFeel()
{
    setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    setColour (juce::ToggleButton::tickDisabledColourId, midGrey);
    setColour (juce::ToggleButton::textColourId, juce::Colours::white);
}

void Editor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width  = button.getWidth();
    const auto height = button.getHeight();
    // For a 20-pixel-high button, fontSize is 15 and tickWidth is 16.5, so the box passed on
    // starts at y = 1.75. drawTickBox uses only its corner.
    const auto fontSize  = juce::jmin (0.75f * (float) height, 15.0f);
    const auto tickWidth = 1.1f * fontSize;

    // Sets the text colour on this look-and-feel to match the switch's state.
    drawTickBox (g, button, 0.0f, 0.5f * ((float) height - tickWidth), tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Reads the colour drawTickBox has just stored on this look-and-feel. A textColourId set on
    // the button itself would take precedence.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    // The typeface is built from embedded font data on the first draw and then kept for the life
    // of the program.
    static const juce::Typeface::Ptr regularTypeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
    juce::Font font (regularTypeface);
    // The text height is fixed at 14, so fontSize above sizes only the tick box.
    font.setHeight (14.0f);
    g.setFont (font);

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 15 pixels in, just right of the 10-pixel circle, is raised 3 pixels and is
    // kept to a single line.
    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> (15, -3, width, height),
                      juce::Justification::centredLeft, 1, 0.0f);
}

// The ring and disc are 10 across whatever box is asked for; only the tick state changes them.
void Editor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y,
                                                 float, float, bool ticked, bool, bool, bool)
{
    // The ring always uses the disabled tick colour, whatever the button's enabled state.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse (x, y, 10.0f, 10.0f, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (x, y, 10.0f, 10.0f);
        // The colour is stored on the look-and-feel, not the button, so it reaches every button
        // that shares this look-and-feel on its next text draw.
        setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    }
    else
    {
        setColour (juce::ToggleButton::textColourId, midGrey);
    }
}

//==============================================================================
Editor::BigLabelLookAndFeel::BigLabelLookAndFeel()
{
    setCaptionColours (*this);
}

void Editor::BigLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Routes through the shared helper so that a label being edited shows its text centred.
    fillCentredTextEditorBackground (*this, g, width, height, editor);
}

// Left empty so an edited caption shows no border, matching the transparent outline colours set in
// the constructor.
void Editor::BigLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

//==============================================================================
Editor::SmallLabelLookAndFeel::SmallLabelLookAndFeel()
{
    setCaptionColours (*this);
}

void Editor::SmallLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    fillCentredTextEditorBackground (*this, g, width, height, editor);
}

// Left empty for the same reason as the large caption: an edited small caption draws no border.
void Editor::SmallLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}
