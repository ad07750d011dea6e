/*
 * Turns readings and parameter values into the editor's text, and reads a typed frequency back.
 * Most dB texts are built on fixed, which shows a dash for a value that is not finite, while level
 * shows -inf. The functions keep no state.
 */
#include "ui/editor/EditorFormat.h"

#include <cmath>

namespace editorformat
{

juce::String level (float value)
{
    if (! std::isfinite (value) || value <= -100.0f)
        return "-inf";

    return juce::String (value + 0.0f, 1); // + 0 turns -0 into 0
}

juce::String fixed (float value, int decimals)
{
    if (! std::isfinite (value))
        return "-";

    return juce::String (value + 0.0f, decimals);
}

juce::String stageCardValue (float magnitudeDb)
{
    const juce::String sign = magnitudeDb > 0.05f ? "-" : "";
    return sign + fixed (magnitudeDb, 1) + " dB";
}

juce::String signedStageGain (float gainDb)
{
    // Below 0.05 the number prints as 0.0, so it gets no sign. The sign is added by hand, hence
    // the absolute value.
    const juce::String sign = gainDb > 0.05f ? "+" : gainDb < -0.05f ? "-" : "";
    return sign + fixed (std::abs (gainDb), 1) + " dB";
}

juce::String signedGain (float gainDb)
{
    const juce::String sign = gainDb >= 0.0f ? "+" : "";
    return sign + fixed (gainDb, 1) + " dB";
}

juce::String sharePercent (float share)
{
    // Each share is rounded alone, so three equal thirds read 33% each and add up to 99.
    return juce::String (juce::roundToInt (share * 100.0f)) + "%";
}

float effectiveRange (const std::atomic<float>* rangeParameter)
{
    const float range = rangeParameter != nullptr ? rangeParameter->load() : 3.0f;
    // A stored 0 comes back as 0.1, so the caller never gets an empty range.
    return juce::jmax (range, 0.1f);
}

juce::String rangeText (float rangeDb)
{
    const auto f = fixed (rangeDb, 1);
    return "-" + f + " / +" + f + " dB range";
}

juce::String frequency (float hz)
{
    if (! std::isfinite (hz))
        return "- Hz";
    // The limits sit where rounding would add a digit: 9999.5 reads 10.0 kHz instead of 10.00,
    // 999.5 reads 1.00 kHz and 99.95 reads 100 Hz.
    if (hz >= 9999.5f)
        return juce::String (hz / 1000.0f, 1) + " kHz";
    if (hz >= 999.5f)
        return juce::String (hz / 1000.0f, 2) + " kHz";
    if (hz >= 99.95f)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz, 1) + " Hz";
}

float parseFrequency (const juce::String& text)
{
    // Units are stripped before parsing, and a k in either case scales the number: "2.5 kHz" gives
    // 2500, "80 Hz" gives 80. Text without digits gives 0.
    const auto value = text.retainCharacters ("0123456789.-").getFloatValue();
    return text.containsIgnoreCase ("k") ? value * 1000.0f : value;
}

juce::String formatLine (const juce::String& channels, float sampleRate, int latencySamples)
{
    const auto dot = juce::String::charToString ((juce::juce_wchar) 0x00b7);
    return channels + "  " + dot + "  " + juce::String (sampleRate / 1000.0f, 1) + " kHz" + "  " + dot + "  latency "
           + juce::String (latencySamples) + " smp";
}

} // namespace editorformat
