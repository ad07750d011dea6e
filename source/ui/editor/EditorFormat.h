#pragma once

#include <juce_core/juce_core.h>

// The number formats of the editor's painted displays. Numbers always have fixed decimals.
namespace editorformat
{

// Loudness and level figures: "-inf" when not finite or at or below -100, else one decimal ("-14.0").
juce::String level (float value);

// "-" when not finite, else exactly `decimals` decimals.
juce::String fixed (float value, int decimals);

// A stage card's figure: "-3.2 dB" for 3.24 dB, "0.0 dB" up to 0.05 dB, "- dB" when not finite.
juce::String stageCardValue (float magnitudeDb);

// The Dynamic EQ card's figure: "+2.0 dB" for a boost, "-2.0 dB" for a cut, "0.0 dB" within 0.05 dB.
juce::String signedStageGain (float gainDb);

// A signed gain: "+0.0 dB", "-1.3 dB" (the "+" for values >= 0).
juce::String signedGain (float gainDb);

// A handoff share as a whole percentage, ties to even: 0.2 -> "20%", 0.125 -> "12%".
juce::String sharePercent (float share);

// The Auto Level range after the 0.1 dB floor (3 when the parameter is missing).
float effectiveRange (const std::atomic<float>* rangeParameter);

// "-3.0 / +3.0 dB range" for the range in dB.
juce::String rangeText (float rangeDb);

// A frequency with three figures: "25.0 Hz", "250 Hz", "2.50 kHz", "20.0 kHz".
juce::String frequency (float hz);

// A typed frequency in Hz: "2.5 kHz", "2.5k" and "2500" all give 2500.
float parseFrequency (const juce::String& text);

// "STEREO  ·  44.1 kHz  ·  latency 216 smp" (status line) and "Stereo  ·  ..." (signal-flow list).
juce::String formatLine (const juce::String& channels, float sampleRate, int latencySamples);

} // namespace editorformat
