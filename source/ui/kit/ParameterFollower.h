#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace velui
{

// Keeps a control in step with one parameter and carries the control's edits to it, as the framework's
// ParameterAttachment does, but never answers on the audio thread. A parameter calls its listeners on whichever
// thread changes it, the audio thread when the host automates it, and the framework's attachments answer there by
// posting a message: an allocation, a lock and a system call inside the host's process call. This follower answers
// a change made on the message thread at once, and finds one made elsewhere by reading the parameter on the message
// thread, kPollHz times a second.
class ParameterFollower : private juce::AudioProcessorParameter::Listener, private juce::Timer
{
public:
    // onParameterMoved gets the parameter's plain value, on the message thread.
    ParameterFollower (juce::RangedAudioParameter& parameterToFollow, std::function<void (float)> onParameterMoved,
                       juce::UndoManager* undoManagerToUse = nullptr);
    ~ParameterFollower() override;

    // Calls onParameterMoved with the value the parameter has now.
    void sendInitialUpdate();

    // Edits from the control, in plain values: one gesture, or the parts of a gesture (a drag).
    void setValueAsCompleteGesture (float newPlainValue);
    void beginGesture();
    void setValueAsPartOfGesture (float newPlainValue);
    void endGesture();

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    // As often as the editor refreshes its readouts.
    static constexpr int kPollHz = 30;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override;
    void show (float normalised);

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> onMoved;
    juce::UndoManager* undoManager;
    float shown = -1.0f; // the normalised value the control shows; -1 before the first update
};

} // namespace velui
