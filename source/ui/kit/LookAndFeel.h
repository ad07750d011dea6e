#pragma once

#include "ui/kit/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace velui
{

// Noto Sans JP (typeface 1 if bold, else 0) at `height` px with the given extra kerning factor.
juce::Font textFont (float height, bool bold, float kerning);

// Space Grotesk (typeface 3 if bold, else 2) at `height` px with the given extra kerning factor.
juce::Font displayFont (float height, bool bold, float kerning);

// The component's "velRole" property ("ink", "accent" or "danger"), or "ink" when it has none.
juce::String getRole (const juce::Component& component);

// Whether a button is drawn on: its toggle state, or its "velHeldOn" property, which lights it without changing
// the state (and so the parameter behind it).
bool isDrawnOn (const juce::Button& button);

// One line of regular text (textFont (fontHeight, false, 0.12)) in `area`, never cut with an ellipsis.
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification justification, juce::Colour colour, float fontHeight);

// A bold ink caption at the left of `area` followed by a half-transparent hairline to its right end.
void drawSectionHeader (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

// Flat buttons whose fill shows their state, a skeuomorphic knob, and the palette on every stock widget.
// The owner installs it with setLookAndFeel and must keep it alive longer than every component it draws.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel (juce::Colour accentColour, juce::Colour onAccentColour);

    juce::Colour getAccent() const noexcept { return accent; }
    juce::Colour getOnAccent() const noexcept { return onAccent; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // How wide the knob's body is drawn in a rotary slider's bounds (the face is scaled to them within limits).
    static float knobBodyDiameter (juce::Rectangle<float> sliderBounds);

    // The knob face alone, drawn into r (the slider bounds less 2 px each side); used by drawRotarySlider.
    static void drawKnob (juce::Graphics&, juce::Rectangle<float> r, float sliderPos, float startAngle, float endAngle,
                          bool enabled);
    // Steps of drawKnob: the body (shadow, knurling, cap; independent of the value), then ring and pointer.
    static void drawKnobBody (juce::Graphics&, juce::Rectangle<float> r, bool withShadow);
    static void drawKnobValue (juce::Graphics&, juce::Rectangle<float> r, float sliderPos, float startAngle,
                               float endAngle, bool enabled);
    // drawKnob with the body copied from an image drawn once per face size (whole-pixel faces, unscaled
    // contexts); the editor repaints every knob 24 times a second.
    void drawCachedKnob (juce::Graphics&, juce::Rectangle<float> r, float sliderPos, float startAngle, float endAngle,
                         bool enabled);

private:
    void drawFlatButtonBackground (juce::Graphics&, juce::Button&, bool highlighted, bool down) const;
    void drawFlatButtonText (juce::Graphics&, juce::Button&) const;

    juce::Colour accent;
    juce::Colour onAccent;
    std::vector<std::pair<juce::Point<float>, juce::Image>> knobBodies; // by face width and height
};

// The accent and on-accent of the velui::LookAndFeel that draws `component`; ink and paper under any other class.
juce::Colour accentFor (juce::Component& component);
juce::Colour onAccentFor (juce::Component& component);

} // namespace velui
