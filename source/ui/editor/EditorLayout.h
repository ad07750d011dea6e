#pragma once

#include <algorithm>

// The width-derived layout values of the two views; everything else is an absolute pixel position.
namespace editorlayout
{

constexpr int compactWidth = 1140, compactHeight = 492;
constexpr int detailWidth = 1320, detailHeight = 1012;
constexpr int contentLeft = 262;

constexpr int contentWidth (int width) { return std::max (0, width - 288); }
constexpr int meterPanelX (int width, bool detail) { return contentWidth (width) - (detail ? 58 : 38); }
constexpr int resetRowX (int width, bool detail) { return contentWidth (width) - (detail ? 320 : 300); }

} // namespace editorlayout
