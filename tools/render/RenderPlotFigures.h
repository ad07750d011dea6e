#pragma once

#include <juce_graphics/juce_graphics.h>

struct RenderReport;

// The box of the picture with the report's figures, worded as the printed report words them: loudness and
// peaks in and out, each stage's extremes, the render's rate, length, latency, ceiling and Auto Level
// target, the preset and the changed settings, and the warning about a truncated input.
void drawRenderFigures (juce::Graphics& g, juce::Rectangle<float> box, const RenderReport& report);
