#pragma once

#include "ui/kit/ParameterFollower.h"

namespace velui
{

// A toggle button bound to a switch parameter through a ParameterFollower: a click is one gesture, and the button
// follows the parameter without answering on the audio thread.
class ButtonFollower : private juce::Button::Listener
{
public:
    ButtonFollower (juce::RangedAudioParameter& parameter, juce::Button& buttonToUse,
                    juce::UndoManager* undoManager = nullptr);
    ~ButtonFollower() override;

private:
    void show (float plainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterFollower follower;
    bool showing = false; // the button is being set to the parameter's value, not by the user
};

} // namespace velui
