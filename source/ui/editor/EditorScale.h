#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

// The editor's size: both views are laid out at 100 % and drawn at one scale the user picks, from the size
// steps or the drag corner. One constraint serves the size menu, the drag corner and the host's resizing.
namespace editorscale
{

// The size menu's steps, smallest first.
constexpr std::array<float, 8> kSteps{ 0.6f, 0.75f, 0.9f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };
// Below 60 % the smallest texts fall under 6 px; above 200 % the detail view outgrows a 4K screen.
constexpr float kMinScale = 0.6f, kMaxScale = 2.0f;
constexpr float kDefaultScale = 1.0f;
// What a host's plug-in window adds above the editor: its title bar.
constexpr int kWindowTitleBarHeight = 30;

// A scale within the limits; anything else (not finite, zero, negative) is the default.
float clampScale (float scale);

// True when `scale` is a finite number within the limits (inline: the saved state's reader checks with it).
inline bool isValidScale (float scale)
{
    return std::isfinite (scale) && scale >= kMinScale && scale <= kMaxScale;
}

// The size of a view of `baseWidth` x `baseHeight` at `scale`, in whole pixels.
juce::Rectangle<int> sizeAt (int baseWidth, int baseHeight, float scale);

// The scale a window of `width` shows a view `baseWidth` wide at, within the limits.
float scaleForWidth (int width, int baseWidth);

// The scale a view opens at: `wanted` when it fits `workArea` with a title bar above it, else the largest step
// below `wanted` that fits, never under the smallest step. With no work area (no display known) `wanted`.
float fittingScale (float wanted, int baseWidth, int baseHeight, juce::Rectangle<int> workArea);

// The menu's text for a scale: "125 %".
juce::String describe (float scale);

} // namespace editorscale
