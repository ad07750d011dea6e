#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velui
{

// Shapes drawn so that a repaint of a few small areas stays cheap. The software renderer rasterises a path over
// the bounds of the whole clip region and then cuts it to each clip rectangle, which costs far more than the
// shape itself when a refresh tick clips to many small areas (and grows with the scale).

// A line of `thickness`: a horizontal or vertical one is filled as the rectangle the stroke covers, which is
// clipped directly; any other goes through the path renderer inside its own bounds.
void drawStraightLine (juce::Graphics&, float x1, float y1, float x2, float y2, float thickness);

// The frame Graphics::drawRect draws (its top and bottom edges full width, the sides between them), as four
// rectangles the renderer fills straight into the clip rather than one shape it rasterises row by row.
void drawFrame (juce::Graphics&, juce::Rectangle<float> area, float thickness);

// Fills `path` with the clip narrowed to the path's bounds first.
void fillPathWithin (juce::Graphics&, const juce::Path& path);
void fillEllipseWithin (juce::Graphics&, juce::Rectangle<float> area);

} // namespace velui
