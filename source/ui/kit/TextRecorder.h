#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace velui
{

// One text as it was painted: the string, its font, the box it was laid out in and how it sits there.
struct PaintedText
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> area;
    juce::Justification justification;
    const juce::Component* source = nullptr; // the component being painted, as the recorder was told
};

// Draws one line of `text` at `font` in `area` (in the current colour), never with an ellipsis, and reports it
// to the active TextRecorder. Every text the kit and the editor paint goes through here or drawFittedText.
void drawText (juce::Graphics&, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
               juce::Justification justification);

// The framework's fitted drawing (what its buttons and labels use), reported the same way.
void drawFittedText (juce::Graphics&, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                     juce::Justification justification, int maximumLines, float minimumHorizontalScale);

// Collects every text drawn through drawText / drawFittedText while it lives, so a test can check each one
// against its box. Message thread only; a nested recorder takes over until it ends.
class TextRecorder
{
public:
    // With `drawTexts` false the texts are recorded but not drawn, so a test can look at what lies beneath.
    explicit TextRecorder (bool drawTexts = true);
    ~TextRecorder();

    static bool isDrawingTexts() noexcept;

    // Texts painted from now on belong to `component`, whose origin sits at `origin` in the recorder's frame.
    void setSource (const juce::Component* component, juce::Point<float> origin) noexcept;

    const std::vector<PaintedText>& getTexts() const noexcept { return texts; }
    void clear() noexcept { texts.clear(); }

    static void record (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                        juce::Justification justification);

private:
    TextRecorder* previous = nullptr;
    bool drawing = true;
    const juce::Component* source = nullptr;
    juce::Point<float> origin;
    std::vector<PaintedText> texts;

    JUCE_DECLARE_NON_COPYABLE (TextRecorder)
};

} // namespace velui
