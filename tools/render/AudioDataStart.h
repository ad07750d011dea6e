#pragma once

#include <juce_core/juce_core.h>

// Where the sample frames of a WAV (RIFF, RF64, BW64) or AIFF file begin, in bytes from the start of the
// file, found by walking its chunk headers; -1 for any other file or when there is no sound data chunk.
// With the file's length it tells how many frames the file really holds, whatever its header promises.
juce::int64 audioDataStart (juce::InputStream& file);
