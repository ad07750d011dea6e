#pragma once

#include <juce_graphics/juce_graphics.h>

struct RenderReport;

// The whole programme in one picture of RenderPlotLayout::kWidth x kHeight, drawn from the report's own
// timelines in the plug-in's palette and typefaces, with no display: loudness in and out with the Auto
// Level target, the output's peaks against the ceiling, each stage's gain change, and the report's figures.
juce::Image paintRenderPlot (const RenderReport& report);

// The picture as a PNG file; an empty string, or the reason it could not be written.
juce::String writeRenderPlot (const juce::File& file, const RenderReport& report);
