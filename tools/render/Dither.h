#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// How the renderer shortens its float output to an integer word: plain rounding, flat triangular (TPDF)
// dither of two steps peak to peak, or that dither inside a noise-shaping error-feedback loop.
enum class DitherKind
{
    off,
    tpdf,
    shaped
};

// "off", "tpdf", "shaped": the names the command line and the JSON report use.
juce::String ditherName (DitherKind kind);
// The name as a person reads it in the report: "no dither", "TPDF dither", "noise-shaped dither".
juce::String ditherDescription (DitherKind kind);
bool parseDitherName (const juce::String& name, DitherKind& kind);

// The lowest rate the shaped dither's filter is made for; below it the filter's high-frequency lift would
// fall where hearing is keen.
constexpr double kShapedDitherLowestRate = 44100.0;

// Rounds every sample of `audio` to a `bits`-bit integer step (stored back as step / 2^(bits - 1), which a
// float holds exactly up to 24 bits). A sample never passes max(ceiling, its own level) by more than one step,
// and never the word's own range. The dither noise starts from fixed seeds, one per channel, so the same
// audio always gives the same steps.
void reduceWordLength (juce::AudioBuffer<float>& audio, int bits, DitherKind kind, float ceilingGain);
