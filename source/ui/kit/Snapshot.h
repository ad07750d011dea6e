#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velui
{

// Headless rendering for tests and tools: sizes the component to width x height and paints it, children
// included, into an ARGB image. Needs no window or display; give the component its look-and-feel first.
juce::Image renderSnapshot (juce::Component& component, int width, int height, float scale = 1.0f);

// The same, written as a PNG file (parent folders are created). Returns false if the file could not be written.
bool writeSnapshotPng (juce::Component& component, int width, int height, const juce::File& file, float scale = 1.0f);

} // namespace velui
