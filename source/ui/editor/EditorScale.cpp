/*
 * Converts between the editor's scale and whole-pixel window sizes, and picks an opening scale
 * that fits the screen. Each function passes its scale through clampScale, so a bad number ends as
 * the default.
 */
#include "ui/editor/EditorScale.h"

#include <cmath>

namespace editorscale
{

float clampScale (float scale)
{
    if (! std::isfinite (scale) || scale <= 0.0f)
        return kDefaultScale;
    return juce::jlimit (kMinScale, kMaxScale, scale);
}

juce::Rectangle<int> sizeAt (int baseWidth, int baseHeight, float scale)
{
    const float s = clampScale (scale);
    return { juce::roundToInt ((float) baseWidth * s), juce::roundToInt ((float) baseHeight * s) };
}

float scaleForWidth (int width, int baseWidth)
{
    return baseWidth > 0 ? clampScale ((float) width / (float) baseWidth) : kDefaultScale;
}

float fittingScale (float wanted, int baseWidth, int baseHeight, juce::Rectangle<int> workArea)
{
    const float s = clampScale (wanted);
    if (workArea.isEmpty())
        return s;
    const auto fits = [&] (float scale)
    {
        const auto size = sizeAt (baseWidth, baseHeight, scale);
        return size.getWidth() <= workArea.getWidth()
               && size.getHeight() + kWindowTitleBarHeight <= workArea.getHeight();
    };
    if (fits (s))
        return s;
    // Largest step first, so the first fit is the best one. A 1320 x 1120 view wanted at 100 % in
    // a 1920 x 1040 work area opens at 90 %: 1008 + 30 = 1038 px.
    for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step)
        if (*step < s && fits (*step))
            return *step;
    return kSteps.front();
}

juce::String describe (float scale)
{
    return juce::String (juce::roundToInt (clampScale (scale) * 100.0f)) + " %";
}

} // namespace editorscale
