#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// An input file as read for rendering: only the frames the file really holds.
struct InputAudio
{
    juce::AudioBuffer<float> audio; // one or two channels
    double sampleRate = 0.0;
    juce::int64 framesPromised = 0; // what the header says; more than audio holds when the file is truncated
};

// Reads the whole file (WAV, AIFF or FLAC, mono or stereo; one frame or more). A file whose sound data ends
// before its header says, as a crashed recorder leaves it, gives the frames it holds and never a padded tail.
// Returns an empty string on success, otherwise a one-line reason.
juce::String readInputAudio (const juce::File& file, InputAudio& input);
