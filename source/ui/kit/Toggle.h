#pragma once

#include "ui/kit/ButtonFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velui
{

// A labelled on/off button bound to a switch parameter; drawn like a text button whose fill shows the state.
// A click toggles it and writes 1 or 0 as one complete gesture. `role` is "ink" or "danger" (the fill when on).
// An unknown parameter id gives a button that toggles but changes nothing.
class Toggle : public juce::ToggleButton
{
public:
    Toggle (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& buttonText,
            const juce::var& role = "ink");

    bool isAttached() const noexcept { return attachment != nullptr; }

private:
    std::unique_ptr<ButtonFollower> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

} // namespace velui
