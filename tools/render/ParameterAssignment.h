#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One "--set ID=VALUE" from the command line.
struct ParameterAssignment
{
    juce::String id;
    juce::String valueText;
};

// Splits "ID=VALUE"; false when there is no '=' or either side is empty.
bool parseAssignment (const juce::String& text, ParameterAssignment& out);

// Sets the parameter from a value in its own units: a number inside the parameter's range, for a choice
// its index or its text (case-insensitive), for a switch also on/off/true/false. On failure returns a
// one-line reason and leaves the parameter as it was.
juce::String applyAssignment (juce::AudioProcessorValueTreeState& parameters, const ParameterAssignment& assignment);
