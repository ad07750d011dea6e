#pragma once

#include "plugin/ParameterText.h"

// What a host must see when it loads Corvane: identity and the parameters in order.
namespace expected
{
constexpr const char* name = "Velmora Corvane";
constexpr const char* vendor = "VELMORA";
constexpr const char* version = "2.2.0";
constexpr const char* vst3Category = "Fx";

// The parameters are the plug-in's own table, in its order.
constexpr int numParameters = parameterTable::kNumParameters;

inline const parameterTable::Row& parameter (int index)
{
    return parameterTable::kRows[index];
}

// The text a host shows for a parameter's default: the framework's On / Off for a switch, the choice's own
// text, or the plug-in's text rule for a value ("preset" defaults to its first choice, "Default").
inline juce::String defaultText (const parameterTable::Row& p)
{
    switch (p.kind)
    {
    case parameterTable::Kind::toggle: return p.defaultValue > 0.5f ? "On" : "Off";
    case parameterTable::Kind::choice: return p.choices != nullptr ? p.choices[(int) p.defaultValue] : "Default";
    case parameterTable::Kind::continuous: break;
    }
    return valueToText (p) (p.defaultValue, 256);
}

// Latency in samples at a sample rate: a 2 ms look-ahead (at least 8 samples) plus the de-clipper's 128.
inline int latencyAt (double sampleRate)
{
    const long lookAhead = (long) (0.002 * sampleRate + 0.5);
    return int ((lookAhead > 8 ? lookAhead : 8) + 128);
}
} // namespace expected
