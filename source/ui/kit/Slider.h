#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velui
{

// A JUCE slider whose drag travel for the whole range is 220 px, or 1320 px (six times finer) while Shift is
// held. Shift is read again at every mouse-down and drag event, so it can be pressed or released mid-drag.
class Slider : public juce::Slider
{
public:
    static constexpr int normalDragPixels = 220;
    static constexpr int fineDragPixels = 1320;

    using juce::Slider::Slider;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void updateDragSensitivity (const juce::MouseEvent&);
};

} // namespace velui
