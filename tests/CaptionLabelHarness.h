#pragma once

#include "EditorTestAccess.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

// The editor on a window whose peer needs no display. With a peer, the framework's own mouse
// source, keyboard focus and modal state work as they do on screen, so the caption-label tests
// press, drag, click and type through the peer the way a window system would, and the controls
// see real mouse events (Component::isMouseButtonDown included) and real key presses.

class HeadlessPeer final : public juce::ComponentPeer
{
public:
    explicit HeadlessPeer (juce::Component& window) : ComponentPeer (window, 0) {}

    using ComponentPeer::localToGlobal;
    using ComponentPeer::globalToLocal;

    void* getNativeHandle() const override                               { return nullptr; }
    void setVisible (bool) override                                      {}
    void setTitle (const juce::String&) override                         {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override                      { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override     { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override     { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override                                    {}
    bool isMinimised() const override                                    { return false; }
    void setFullScreen (bool) override                                   {}
    bool isFullScreen() const override                                   { return false; }
    void setIcon (const juce::Image&) override                           {}
    bool contains (juce::Point<int> p, bool) const override              { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override            { return {}; }
    juce::BorderSize<int> getFrameSize() const override                  { return {}; }
    bool setAlwaysOnTop (bool) override                                  { return true; }
    void toFront (bool) override                                         {}
    void toBehind (ComponentPeer*) override                              {}
    bool isFocused() const override                                      { return true; }
    void grabFocus() override                                            {}
    void repaint (const juce::Rectangle<int>&) override                  {}
    void performAnyPendingRepaintsNow() override                         {}
    void setAlpha (float) override                                       {}
    juce::StringArray getAvailableRenderingEngines() override            { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

class HeadlessWindow final : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Component& content)
    {
        setBounds (content.getLocalBounds());
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~HeadlessWindow() override
    {
        removeFromDesktop();
    }

    juce::ComponentPeer* createNewPeer (int, void*) override
    {
        return new HeadlessPeer (*this);
    }

    // Positions are in the coordinates of the component named.
    void press (juce::Component& component, juce::Point<float> position)
    {
        mouseEvent (toWindow (component, position), juce::ModifierKeys::leftButtonModifier);
    }

    void press (juce::Component& component)
    {
        press (component, component.getLocalBounds().getCentre().toFloat());
    }

    void dragTo (juce::Component& component, juce::Point<float> position)
    {
        mouseEvent (toWindow (component, position), juce::ModifierKeys::leftButtonModifier);
    }

    void release()
    {
        mouseEvent (lastPosition, juce::ModifierKeys::noModifiers);
    }

    void click (juce::Component& component)
    {
        press (component);
        release();
    }

    void type (const juce::String& text)
    {
        for (auto character : text)
            getPeer()->handleKeyPress (juce::KeyPress ((int) character, juce::ModifierKeys::noModifiers, character));

        dispatchMessages();
    }

    void pressKey (int keyCode)
    {
        getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        dispatchMessages();
    }

    // The window system takes the keyboard focus away, as when the user clicks in the host.
    void loseFocus()
    {
        getPeer()->handleFocusLoss();
        dispatchMessages();
    }

    // Return, Escape and focus changes reach a text editor's listeners through posted messages.
    static void dispatchMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

private:
    juce::Point<float> toWindow (juce::Component& component, juce::Point<float> position)
    {
        return getLocalPoint (&component, position);
    }

    void mouseEvent (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        // Presses far apart in time, so that two never make a double-click; the events of one
        // gesture close together, so that a click is not taken for a long press.
        static juce::int64 time = juce::Time::currentTimeMillis();
        const bool isPress = buttons.isAnyMouseButtonDown() && ! lastButtons.isAnyMouseButtonDown();
        time += isPress ? 2000 : 10;
        lastButtons = buttons;

        lastPosition = position;
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Point<float> lastPosition;
    juce::ModifierKeys lastButtons;
};

// A processor with its editor on a headless window, at the parameters' defaults.
class CaptionLabelTest : public testing::Test
{
protected:
    // With an X display the framework would set mouse cursors on the peer's (missing) native
    // window; the test program runs without one (TestMain.cpp).
    void SetUp() override
    {
        ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());
    }

    ProcessorWithEditor setup;
    EditorTestAccess& controls = setup.access;
    HeadlessWindow window { *setup.editor };

    void setValue (const juce::String& parameterID, float value) { setParameter (setup.processor, parameterID, value); }
    float valueOf (const juce::String& parameterID) const      { return rawValue (setup.processor, parameterID); }

    // A single click on the label opens its editor.
    // The editor fills in its starting text through a message of its own, delivered before a
    // user could type.
    juce::TextEditor* openEditor (juce::Label& label)
    {
        window.click (label);
        window.dispatchMessages();
        return label.getCurrentTextEditor();
    }
};
