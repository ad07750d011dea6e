#pragma once

#include "Dither.h"

#include <juce_core/juce_core.h>

#include <optional>

// The file types the renderer writes, chosen by the output's extension (and by --format in a batch).
enum class AudioContainer
{
    wav,
    aiff,
    flac
};

// A path ending ".aif" or ".aiff" is AIFF, ".flac" FLAC, anything else WAV (any letter case).
AudioContainer containerForPath (const juce::String& path);
juce::String containerName (AudioContainer container);      // "WAV", "AIFF", "FLAC"
juce::String containerExtension (AudioContainer container); // ".wav", ".aiff", ".flac"
// "wav", "aiff" or "flac", any letter case.
bool parseContainerName (const juce::String& name, AudioContainer& container);

// What the output file holds.
struct OutputFormat
{
    AudioContainer container = AudioContainer::wav;
    int bits = 32; // 16 or 24 (integer), or 32 (float)
    DitherKind dither = DitherKind::off;

    bool isFloat() const { return bits == 32; }
};

// "FLAC, 16-bit, TPDF dither", "WAV, 32-bit float".
juce::String describeOutputFormat (const OutputFormat& format);

// The word length a container takes when none is asked for: 32-bit float in WAV, 24-bit where there is no float.
int defaultBits (AudioContainer container);

// Combines the container with the word length asked for (0: the container's default) and the dither (none
// asked: TPDF at an integer word length, none in float). Returns an empty string, or why they do not go together.
juce::String chooseOutputFormat (AudioContainer container, int bitsAsked, std::optional<DitherKind> ditherAsked,
                                 OutputFormat& format);
