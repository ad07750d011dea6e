#pragma once

#include "ui/kit/ParameterFollower.h"

namespace velui
{

// A combo box bound to a choice parameter through a ParameterFollower, item i for choice i: a selection is one
// gesture, and the box follows the parameter without answering on the audio thread.
class ComboBoxFollower : private juce::ComboBox::Listener
{
public:
    ComboBoxFollower (juce::RangedAudioParameter& parameter, juce::ComboBox& boxToUse,
                      juce::UndoManager* undoManager = nullptr);
    ~ComboBoxFollower() override;

private:
    void show (float plainValue);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& box;
    ParameterFollower follower;
    bool showing = false; // the box is being set to the parameter's value, not by the user
};

} // namespace velui
