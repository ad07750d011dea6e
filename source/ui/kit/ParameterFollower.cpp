/*
 * Passes values both ways between a control and one parameter. Listener calls on the message
 * thread and timer ticks both end in show(), which drops a value equal to the last one shown, so a
 * change seen by both reaches the callback once. Edits go out as begin, set, end, with plain
 * values converted to normalised ones on the way.
 */
#include "ui/kit/ParameterFollower.h"

namespace velui
{

ParameterFollower::ParameterFollower (juce::RangedAudioParameter& parameterToFollow,
                                      std::function<void (float)> onParameterMoved, juce::UndoManager* undoManagerToUse)
    : parameter (parameterToFollow), onMoved (std::move (onParameterMoved)), undoManager (undoManagerToUse)
{
    parameter.addListener (this);
    startTimerHz (kPollHz);
}

ParameterFollower::~ParameterFollower()
{
    parameter.removeListener (this);
}

void ParameterFollower::sendInitialUpdate()
{
    // Normalised values run from 0 to 1, so -1 matches none of them and show() must call onMoved.
    shown = -1.0f;
    show (parameter.getValue());
}

void ParameterFollower::setValueAsCompleteGesture (float newPlainValue)
{
    beginGesture();
    setValueAsPartOfGesture (newPlainValue);
    endGesture();
}

void ParameterFollower::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

void ParameterFollower::setValueAsPartOfGesture (float newPlainValue)
{
    const float normalised = parameter.convertTo0to1 (newPlainValue);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void ParameterFollower::endGesture()
{
    parameter.endChangeGesture();
}

void ParameterFollower::parameterValueChanged (int, float newValue)
{
    // On any other thread, touch nothing: the timer finds the change.
    if (juce::MessageManager::existsAndIsCurrentThread())
        show (newValue);
}

void ParameterFollower::timerCallback()
{
    show (parameter.getValue());
}

void ParameterFollower::show (float normalised)
{
    if (normalised == shown)
        return;
    // Stored before the callback, so a nested call with the same value returns at the comparison
    // above.
    shown = normalised;
    if (onMoved)
        onMoved (parameter.convertFrom0to1 (normalised));
}

} // namespace velui
