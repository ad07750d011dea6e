#include "ui/kit/TextRecorder.h"

namespace velui
{

namespace
{
TextRecorder* activeRecorder = nullptr;
}

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
               juce::Justification justification)
{
    TextRecorder::record (text, font, area, justification);
    if (! TextRecorder::isDrawingTexts())
        return;
    // The clip narrowed to the text's reach (its box, with room for an accent or a descender past it): a text
    // wholly outside the clip, as most are on a refresh tick, is not laid out at all, and the glyphs of one
    // inside are cut to a few rectangles instead of every area the repaint covers.
    const juce::Graphics::ScopedSaveState saved (g);
    if (! g.reduceClipRegion (area.expanded (0.5f * font.getHeight()).getSmallestIntegerContainer()))
        return;
    g.setFont (font);
    g.drawText (text, area, justification, false);
}

void drawFittedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                     juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    TextRecorder::record (text, font, area.toFloat(), justification);
    if (! TextRecorder::isDrawingTexts())
        return;
    g.setFont (font);
    g.drawFittedText (text, area, justification, maximumLines, minimumHorizontalScale);
}

TextRecorder::TextRecorder (bool drawTexts) : previous (activeRecorder), drawing (drawTexts)
{
    activeRecorder = this;
}

bool TextRecorder::isDrawingTexts() noexcept
{
    return activeRecorder == nullptr || activeRecorder->drawing;
}

TextRecorder::~TextRecorder()
{
    activeRecorder = previous;
}

void TextRecorder::setSource (const juce::Component* component, juce::Point<float> newOrigin) noexcept
{
    source = component;
    origin = newOrigin;
}

void TextRecorder::record (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                           juce::Justification justification)
{
    if (activeRecorder == nullptr || text.isEmpty())
        return;

    auto& r = *activeRecorder;
    r.texts.push_back ({ text, font, area + r.origin, justification, r.source });
}

} // namespace velui
