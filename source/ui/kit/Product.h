#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace velui
{

// The identity a brand panel presents: its colours, title lines, category and a logo drawer.
struct Product
{
    using LogoDrawer = std::function<void (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour)>;

    juce::Colour background;
    juce::Colour foreground; // every text, rule and the logo on the panel
    juce::String title;
    juce::String subtitle; // second title line, may be empty
    juce::String category;
    LogoDrawer logo; // may be empty
};

// Corvane: paper on sage, "Corvane", "Dynamics · 3-Stage", three stacked bars of falling length as its mark.
Product corvaneProduct();

} // namespace velui
