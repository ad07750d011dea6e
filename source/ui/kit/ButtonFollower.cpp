/*
 * Passes a switch parameter's value to a button and a click back to the parameter; showing is
 * raised while show() sets the button, so the notification this sends does not return as a new
 * gesture.
 */
#include "ui/kit/ButtonFollower.h"

namespace velui
{

ButtonFollower::ButtonFollower (juce::RangedAudioParameter& parameter, juce::Button& buttonToUse,
                                juce::UndoManager* undoManager)
    : button (buttonToUse), follower (
                                parameter, [this] (float value) { show (value); }, undoManager)
{
    // The first value is shown before this object starts listening.
    follower.sendInitialUpdate();
    button.addListener (this);
}

ButtonFollower::~ButtonFollower()
{
    button.removeListener (this);
}

void ButtonFollower::show (float plainValue)
{
    const juce::ScopedValueSetter<bool> setting (showing, true);
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void ButtonFollower::buttonClicked (juce::Button*)
{
    if (! showing)
        follower.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

} // namespace velui
