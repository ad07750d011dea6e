#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 49 host parameters, created in the order hosts enumerate them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// A range whose normalised middle (0.5) sits at `centre`.
juce::NormalisableRange<float> rangeWithCentre (float start, float end, float centre, float interval);

using ValueToText = std::function<juce::String (float value, int maximumStringLength)>;

// "250 Hz", "1.50 :1", "1.20": the value with `decimals` places, then a space and the unit if there is one.
ValueToText formatWithUnit (const juce::String& unit, int decimals);

// "OFF" below 0.05 s, else e.g. "2.5 s".
juce::String autoReleaseText (float value, int maximumStringLength);

// "OFF" at or below -30.5 dB, else e.g. "-18.0 dB".
juce::String fillText (float value, int maximumStringLength);

constexpr int kNumParameters = 49;
