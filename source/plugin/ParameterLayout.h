#pragma once

#include "plugin/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameters of the parameter table, created in the order hosts enumerate them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A range whose normalised middle (0.5) sits at `centre`.
juce::NormalisableRange<float> rangeWithCentre (float start, float end, float centre, float interval);

constexpr int kNumParameters = parameterTable::kNumParameters;
