/*
 * Shows a choice parameter's value as a combo box item and writes a selection back as one gesture.
 * Both directions go through the normalised value, spread evenly over the items, and showing keeps
 * a selection made by show() from being written back.
 */
#include "ui/kit/ComboBoxFollower.h"

namespace velui
{

ComboBoxFollower::ComboBoxFollower (juce::RangedAudioParameter& parameter, juce::ComboBox& boxToUse,
                                    juce::UndoManager* undoManager)
    : box (boxToUse), follower (
                          parameter, [this] (float value) { show (value); }, undoManager)
{
    follower.sendInitialUpdate();
    box.addListener (this);
}

ComboBoxFollower::~ComboBoxFollower()
{
    box.removeListener (this);
}

void ComboBoxFollower::show (float plainValue)
{
    const float normalised = follower.getParameter().convertTo0to1 (plainValue);
    const int index = juce::roundToInt (normalised * (float) (box.getNumItems() - 1));
    if (index == box.getSelectedItemIndex())
        return;
    const juce::ScopedValueSetter<bool> setting (showing, true);
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ComboBoxFollower::comboBoxChanged (juce::ComboBox*)
{
    if (showing)
        return;
    const int items = box.getNumItems();
    // With 5 items, index 2 gives 0.5; a single item would divide by zero, so it gives 0.
    const float normalised = items > 1 ? (float) box.getSelectedItemIndex() / (float) (items - 1) : 0.0f;
    follower.setValueAsCompleteGesture (follower.getParameter().convertFrom0to1 (normalised));
}

} // namespace velui
