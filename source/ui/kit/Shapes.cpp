/*
 * Draws lines, frames and filled shapes with as little rasterising as possible. Straight edges
 * become plain rectangles, while slanted lines and ellipses become paths that go through
 * fillPathWithin(), which narrows the clip before filling.
 */
#include "ui/kit/Shapes.h"

namespace velui
{

void drawStraightLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    const auto half = thickness / 2.0f;
    // The smaller coordinate and the absolute length let the ends come in either order: (10, 20)
    // to (4, 20) at thickness 2 fills x 4, y 19, 6 wide, 2 high.
    if (y1 == y2)
        g.fillRect (juce::Rectangle<float> (juce::jmin (x1, x2), y1 - half, std::abs (x2 - x1), thickness));
    else if (x1 == x2)
        g.fillRect (juce::Rectangle<float> (x1 - half, juce::jmin (y1, y2), thickness, std::abs (y2 - y1)));
    else
    {
        juce::Path stroke;
        stroke.addLineSegment ({ x1, y1, x2, y2 }, thickness);
        fillPathWithin (g, stroke);
    }
}

namespace
{
// The clip narrowed to `area` plus a pixel for the antialiased edge; false when nothing of it is left to draw.
bool narrowClipTo (juce::Graphics& g, juce::Rectangle<float> area)
{
    return g.reduceClipRegion (area.expanded (1.0f).getSmallestIntegerContainer());
}
} // namespace

void drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    // Each call cuts its strip off the local copy of area, so no corner is filled twice, which
    // would show in a translucent colour.
    g.fillRect (area.removeFromTop (thickness));
    g.fillRect (area.removeFromBottom (thickness));
    g.fillRect (area.removeFromLeft (thickness));
    g.fillRect (area.removeFromRight (thickness));
}

void fillPathWithin (juce::Graphics& g, const juce::Path& path)
{
    // Puts the caller's clip back on return, even when nothing was filled.
    const juce::Graphics::ScopedSaveState saved (g);
    if (narrowClipTo (g, path.getBounds()))
        g.fillPath (path);
}

void fillEllipseWithin (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path ellipse;
    ellipse.addEllipse (area);
    fillPathWithin (g, ellipse);
}

} // namespace velui
