#pragma once

#include "OutputFormat.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Writes `audio` into `file` as `format` says. At an integer word length every sample must be a whole step
// already (reduceWordLength): the file then holds exactly those steps. Returns an empty string, or the reason.
juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                             const OutputFormat& format);
