#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velui
{

// The fixed palette every kit component and editor painter draws with.
inline const juce::Colour paper{ 0xfff2eee2 };    // backgrounds, off buttons, text on lit ink buttons
inline const juce::Colour ink{ 0xff23211e };      // text, outlines, lit ink buttons, tooltip background
inline const juce::Colour inkSoft{ 0xff3d3a35 };  // secondary text, disabled button text, guide-off text
inline const juce::Colour inkMuted{ 0xff4a463e }; // secondary readout text
inline const juce::Colour rule{ 0xffc4c0b6 };     // hairlines and scales; fill of a disabled lit button
inline const juce::Colour sage{ 0xff5a7564 };     // the editor's accent and the brand panel

} // namespace velui
