#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// FLAC through libFLAC, read and written through JUCE streams (so every path works on Windows as on Linux).

// What a FLAC stream held.
struct FlacContents
{
    juce::AudioBuffer<float> audio; // the frames that decoded, as floats (full scale 1.0)
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 framesPromised = 0; // by the stream's header; 0 when it does not say
};

// Decodes the whole stream. A stream cut short gives the frames before the cut. Returns an empty string, or
// "not FLAC" when the stream is no FLAC at all, or another one-line reason.
juce::String readFlac (juce::InputStream& in, FlacContents& contents);
constexpr const char* kNotFlac = "not FLAC";

// Encodes `audio` (one or two channels, every sample already a whole `bits`-bit step) as `bits`-bit FLAC.
juce::String writeFlac (juce::OutputStream& out, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);
