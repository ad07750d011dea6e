/*
 * Sets the drag travel from the event's Shift state before the base class handles that event, so
 * the movement is worked out with the current setting.
 */
#include "ui/kit/Slider.h"

namespace velui
{

void Slider::updateDragSensitivity (const juce::MouseEvent& event)
{
    setMouseDragSensitivity (event.mods.isShiftDown() ? fineDragPixels : normalDragPixels);
}

void Slider::mouseDown (const juce::MouseEvent& event)
{
    updateDragSensitivity (event);
    juce::Slider::mouseDown (event);
}

void Slider::mouseDrag (const juce::MouseEvent& event)
{
    updateDragSensitivity (event);
    juce::Slider::mouseDrag (event);
}

} // namespace velui
