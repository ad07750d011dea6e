#pragma once

#include "dsp/stages/Compressor.h"
#include "dsp/stages/DynamicEq.h"
#include "plugin/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <functional>

// The texts hosts show for parameter values. Header-only, so the host check can hold what a host shows
// against the same rule without linking the plug-in.

using ValueToText = std::function<juce::String (float value, int maximumStringLength)>;

// "250 Hz", "1.50 :1", "1.20": the value with `decimals` places, then a space and the unit if there is one.
// With no decimals a whole value has no point, while a half step still shows its ".5".
inline ValueToText formatWithUnit (const juce::String& unit, int decimals)
{
    return [unit, decimals] (float value, int)
    {
        auto text = decimals > 0 ? juce::String (value, decimals) : juce::String (value);
        return unit.isEmpty() ? text : text + " " + unit;
    };
}

// "OFF" below the Dynamic EQ's off point (0.05 s), else e.g. "2.5 s".
inline juce::String autoReleaseText (float value, int)
{
    return value < DynamicEq::kAutoReleaseOffUpToSeconds ? juce::String ("OFF") : juce::String (value, 1) + " s";
}

// "OFF" where the compressor's FILL is off (at or below -30.5 dB), else e.g. "-18.0 dB".
inline juce::String fillText (float value, int)
{
    return value <= Compressor::kFillOffAtOrBelowDb ? juce::String ("OFF") : juce::String (value, 1) + " dB";
}

using TextToValue = std::function<float (const juce::String& text)>;

// What a typed text sets: "OFF" (in any case) the bottom of the range on a row that shows OFF there, anything
// else the number it starts with ("-18.0 dB", "4:1").
inline TextToValue textToValue (const parameterTable::Row& row)
{
    const bool showsOff = row.text != parameterTable::Text::unit;
    const float bottom = row.range.min;
    return [showsOff, bottom] (const juce::String& text)
    { return showsOff && text.trim().equalsIgnoreCase ("OFF") ? bottom : text.getFloatValue(); };
}

// The value-to-text function of a continuous row.
inline ValueToText valueToText (const parameterTable::Row& row)
{
    switch (row.text)
    {
    case parameterTable::Text::autoRelease: return autoReleaseText;
    case parameterTable::Text::fill: return fillText;
    case parameterTable::Text::unit: break;
    }
    return formatWithUnit (row.unit, row.decimals);
}
