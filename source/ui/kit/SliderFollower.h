#pragma once

#include "ui/kit/ParameterFollower.h"

namespace velui
{

// A slider bound to a parameter through a ParameterFollower: the slider takes the parameter's range, text and
// default, a drag is one gesture, and the slider follows the parameter without answering on the audio thread.
class SliderFollower : private juce::Slider::Listener
{
public:
    SliderFollower (juce::RangedAudioParameter& parameter, juce::Slider& sliderToUse,
                    juce::UndoManager* undoManager = nullptr);
    ~SliderFollower() override;

private:
    void show (float plainValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    ParameterFollower follower;
    bool showing = false; // the slider is being moved to the parameter's value, not by the user
};

} // namespace velui
