#include "plugin/ParameterLayout.h"

#include "plugin/FactoryPresets.h"

#include <cmath>

namespace
{
constexpr int kVersionHint = 1;

juce::ParameterID pid (const char* id) { return { id, kVersionHint }; }

using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

void addSwitch (Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, defaultIndex));
}

void addFloat (Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range,
               float defaultValue, const juce::String& label, ValueToText toText)
{
    auto attributes = juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (std::move (toText));
    layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name, range, defaultValue, attributes));
}

// A continuous parameter whose text is formatWithUnit (unit, decimals) and whose label is the unit.
void addUnitFloat (Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range,
                   float defaultValue, const char* unit, int decimals)
{
    addFloat (layout, id, name, range, defaultValue, unit, formatWithUnit (unit, decimals));
}

juce::NormalisableRange<float> linear (float start, float end, float interval)
{
    return { start, end, interval, 1.0f };
}

juce::StringArray presetChoices()
{
    juce::StringArray names;
    for (int i = 0; i < kNumFactoryPresets; ++i)
        names.add (factoryPresetName (i));
    names.add ("Custom");
    return names;
}
} // namespace

juce::NormalisableRange<float> rangeWithCentre (float start, float end, float centre, float interval)
{
    juce::NormalisableRange<float> range (start, end, interval);
    range.skew = (float) (std::log (0.5) / std::log ((double (centre) - start) / (double (end) - start)));
    range.symmetricSkew = false;
    return range;
}

ValueToText formatWithUnit (const juce::String& unit, int decimals)
{
    return [unit, decimals] (float value, int)
    {
        // With no decimals a whole value has no point, while a half step still shows its ".5".
        auto text = decimals > 0 ? juce::String (value, decimals) : juce::String (value);
        return unit.isEmpty() ? text : text + " " + unit;
    };
}

juce::String autoReleaseText (float value, int)
{
    return value < 0.05f ? juce::String ("OFF") : juce::String (value, 1) + " s";
}

juce::String fillText (float value, int)
{
    return value <= -30.5f ? juce::String ("OFF") : juce::String (value, 1) + " dB";
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout p;

    addChoice (p, "preset", "Preset", presetChoices(), 0);

    addSwitch (p, "deqOn", "Dynamic EQ On", true);
    addUnitFloat (p, "deqFreq", "DEQ Frequency", rangeWithCentre (200.0f, 2000.0f, 632.0f, 1.0f), 250.0f, "Hz", 0);
    addChoice (p, "deqRange", "DEQ Range", { "x0.1", "x1", "x10" }, 2);
    addUnitFloat (p, "deqQ", "DEQ Q", rangeWithCentre (0.4f, 8.0f, 1.6f, 0.01f), 1.2f, "", 2);
    addUnitFloat (p, "deqGain", "DEQ Gain Change", linear (-12.0f, 12.0f, 0.1f), 0.0f, "dB", 1);
    addChoice (p, "deqMode", "DEQ Mode", { "ABOVE", "BELOW", "THRU", "MAN" }, 0);
    addSwitch (p, "deqTune", "DEQ Tune", false);
    addSwitch (p, "deqPost", "DEQ Post Filter", false);
    addChoice (p, "deqCrest", "DEQ Crest", { "1 PK", "2", "3", "4", "5 RMS", "AUTO" }, 3);
    addUnitFloat (p, "deqThreshold", "DEQ Threshold", linear (-30.0f, 20.0f, 0.1f), -18.0f, "dB", 1);
    addUnitFloat (p, "deqKnee", "DEQ Knee", linear (0.0f, 12.0f, 0.1f), 0.0f, "dB", 1);
    addUnitFloat (p, "deqAttack", "DEQ Attack", rangeWithCentre (0.2f, 20.0f, 3.0f, 0.01f), 5.0f, "ms", 2);
    addUnitFloat (p, "deqRelease", "DEQ Static Release", rangeWithCentre (50.0f, 3000.0f, 400.0f, 1.0f), 400.0f, "ms", 0);
    addFloat (p, "deqAutoRelease", "DEQ Auto Release", linear (0.0f, 15.0f, 0.1f), 0.0f, {}, autoReleaseText);
    addUnitFloat (p, "deqDbMax", "DEQ dB-Max", linear (2.0f, 15.0f, 0.1f), 8.0f, "dB", 1);

    addSwitch (p, "compOn", "Compressor On", true);
    addUnitFloat (p, "compThreshold", "Comp Threshold", linear (-24.0f, 18.0f, 0.1f), -18.0f, "dB", 1);
    addUnitFloat (p, "compRatio", "Comp Ratio", rangeWithCentre (1.0f, 20.0f, 2.5f, 0.01f), 1.5f, ":1", 2);
    addUnitFloat (p, "compKnee", "Comp Knee", linear (0.0f, 12.0f, 0.1f), 6.0f, "dB", 1);
    addChoice (p, "compCrest", "Comp Crest", { "1 PK", "2", "3", "4", "5", "6 RMS" }, 2);
    addUnitFloat (p, "compAttack", "Comp Attack", rangeWithCentre (0.05f, 30.0f, 3.0f, 0.01f), 12.0f, "ms", 2);
    addUnitFloat (p, "compRelease", "Comp Release", rangeWithCentre (50.0f, 2000.0f, 350.0f, 1.0f), 400.0f, "ms", 0);
    addUnitFloat (p, "compLtInt", "Comp LT-INT", linear (0.0f, 100.0f, 0.5f), 20.0f, "%", 0);
    addUnitFloat (p, "compEnv", "Comp ENV", linear (0.0f, 100.0f, 0.5f), 30.0f, "%", 0);
    addChoice (p, "compScHpf", "Comp Sidechain HPF", { "OFF", "60 Hz", "90 Hz", "120 Hz" }, 2);
    addFloat (p, "compFill", "Comp FILL", linear (-31.0f, -4.0f, 0.5f), -18.0f, {}, fillText);
    addSwitch (p, "compAutogain", "Comp Autogain", true);
    addUnitFloat (p, "compGain", "Comp Gain", linear (-20.0f, 20.0f, 0.1f), 0.0f, "dB", 1);
    addUnitFloat (p, "compStereoLink", "Comp Stereo Link", linear (0.0f, 100.0f, 1.0f), 100.0f, "%", 0);

    addSwitch (p, "limOn", "Limiter On", true);
    addUnitFloat (p, "limThreshold", "Lim Threshold", linear (-12.0f, 6.0f, 0.1f), 0.0f, "dB", 1);
    addUnitFloat (p, "limVernier", "Lim Vernier", linear (-2.0f, 2.0f, 0.05f), 0.0f, "dB", 2);
    addUnitFloat (p, "limCeiling", "Lim Ceiling", linear (-3.0f, -0.1f, 0.01f), -1.0f, "dBFS", 2);
    addUnitFloat (p, "limAttack", "Lim Static Attack", rangeWithCentre (0.02f, 7.0f, 0.7f, 0.01f), 0.3f, "ms", 2);
    addUnitFloat (p, "limLfAttack", "Lim LF-Attack", linear (0.0f, 100.0f, 0.5f), 20.0f, "%", 0);
    addUnitFloat (p, "limRelease", "Lim Static Release", rangeWithCentre (50.0f, 3000.0f, 400.0f, 1.0f), 150.0f, "ms", 0);
    addUnitFloat (p, "limDynRelease", "Lim Dynamic Release", linear (0.0f, 100.0f, 0.5f), 25.0f, "%", 0);
    addUnitFloat (p, "limOutput", "Lim Output", linear (-10.0f, 10.0f, 0.1f), 0.0f, "dB", 1);
    addChoice (p, "limTruePeak", "Lim True Peak", { "OFF", "2x", "4x" }, 1);
    addSwitch (p, "limSafeClip", "Lim Safety Clip", true);

    addSwitch (p, "alOn", "Auto Level On", false);
    addUnitFloat (p, "alTarget", "Auto Level Target", linear (-20.0f, -8.0f, 0.1f), -14.0f, "LUFS", 1);
    addUnitFloat (p, "alRange", "Auto Level Range", linear (0.0f, 6.0f, 0.1f), 3.0f, "dB", 1);

    addSwitch (p, "deClip", "De-Clipper", false);
    addSwitch (p, "bypass", "Bypass", false);
    addSwitch (p, "deltaListen", "Delta Listen", false);
    addSwitch (p, "autoHandoff", "Auto-Handoff Trio", false);
    addSwitch (p, "levelMatch", "Level Match", false);

    return p;
}
