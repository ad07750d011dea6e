#pragma once

#include "ui/kit/TextRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace painted
{

// A recorded text in the frame of the root component, with where its glyphs land and the area it may show in.
struct Text
{
    velui::PaintedText painted;
    juce::Rectangle<float> ink;     // the laid-out line: its advance across, the font's height down
    juce::Rectangle<float> visible; // the painting component's bounds, cut by every parent's
    float baseline = 0.0f;

    const juce::String& text() const { return painted.text; }
    const juce::Font& font() const { return painted.font; }
    const juce::Rectangle<float>& area() const { return painted.area; }
};

// Lays the line out as Graphics::drawText does (without cutting it) and returns the glyphs' box.
inline juce::Rectangle<float> inkBox (const velui::PaintedText& t)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (t.font, t.text, 0.0f, 0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), t.area.getX(), t.area.getY(), t.area.getWidth(), t.area.getHeight(),
                          t.justification);
    const bool centred = t.justification.testFlags (juce::Justification::horizontallyCentred);
    return glyphs.getBoundingBox (0, -1, centred);
}

// Paints every visible component below `root` (and `root`) on its own with a recorder told where it sits, and
// returns each text painted, in paint order.
inline std::vector<Text> paintEverything (juce::Component& root)
{
    velui::TextRecorder recorder;
    juce::Image scratch (juce::Image::ARGB, 8, 8, true);
    std::vector<std::pair<const juce::Component*, juce::Rectangle<float>>> visibleAreas;

    std::function<void (juce::Component&, juce::Rectangle<float>)> paint =
        [&] (juce::Component& c, juce::Rectangle<float> parentArea)
    {
        if (&c != &root && ! c.isVisible())
            return;

        const auto origin = root.getLocalPoint (&c, juce::Point<float>());
        const auto area = parentArea.getIntersection (c.getLocalBounds().toFloat() + origin);
        visibleAreas.emplace_back (&c, area);

        recorder.setSource (&c, origin);
        juce::Graphics g (scratch);
        c.paint (g);

        for (auto* child : c.getChildren())
            paint (*child, area);
    };
    paint (root, root.getLocalBounds().toFloat());

    std::vector<Text> texts;
    for (const auto& p : recorder.getTexts())
    {
        Text t{ p, inkBox (p), {}, 0.0f };
        for (const auto& [component, area] : visibleAreas)
            if (component == p.source)
                t.visible = area;
        t.baseline = t.ink.getY() + p.font.getAscent();
        texts.push_back (t);
    }
    return texts;
}

// Renders `root` with every text left out, so a test can see what lies under each one.
inline juce::Image renderWithoutTexts (juce::Component& root)
{
    std::function<void (juce::Component&)> invalidate = [&] (juce::Component& c)
    {
        c.repaint(); // drops a buffered child's cached image
        for (auto* child : c.getChildren())
            invalidate (*child);
    };

    velui::TextRecorder silent (false);
    invalidate (root);
    auto image = root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f);
    invalidate (root);
    return image;
}

inline juce::String describe (const Text& t)
{
    return "\"" + t.text() + "\" (" + juce::String (t.font().getHeight(), 1) + " px) in "
           + t.area().toNearestInt().toString();
}

} // namespace painted
