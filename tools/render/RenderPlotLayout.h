#pragma once

#include <juce_graphics/juce_graphics.h>

struct RenderReport;

// One panel of the picture: where it sits and the span of its vertical decibel scale.
struct PlotPanel
{
    juce::Rectangle<float> area;
    float topDb = 0.0f, bottomDb = -36.0f, gridDb = 6.0f;

    // The height of `db` in the picture, held inside the panel.
    float yFor (double db) const;
};

// Where the picture of a render puts everything, worked out from the report; the painter and its tests
// share it. The three panels share one time axis.
struct RenderPlotLayout
{
    static constexpr int kWidth = 1600, kHeight = 900;

    PlotPanel loudness, peaks, gain;
    juce::Rectangle<float> figures; // the box with the report's figures
    double seconds = 0.0;           // the programme's length
    double stepSeconds = 0.1;       // one timeline step

    static RenderPlotLayout forReport (const RenderReport& report);

    float xForSeconds (double time) const;
    // The middle of a timeline step, where the step's readings are drawn.
    float xForStep (int step) const;
};
