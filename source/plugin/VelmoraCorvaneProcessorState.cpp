// The processor's saved state and its factory-preset watcher. Message thread only.
#include "plugin/VelmoraCorvaneProcessor.h"

#include "plugin/FactoryPresets.h"

#include <cmath>

namespace
{
constexpr int kCustomPresetIndex = kNumFactoryPresets;
constexpr float kParameterTolerance = 1.0e-6f;

bool isFactoryIndex (int index) { return index >= 0 && index < kNumFactoryPresets; }

bool within (float a, float b, float tolerance) { return std::abs (a - b) <= tolerance; }

// The live settings still equal the row: tolerances are in the settings' own units, so the four fraction
// fields allow about half a percent of their control and the stereo link about one percent.
bool settingsMatchRow (const EngineSettings& s, const FactoryPreset& p)
{
    return s.deqOn == p.deqOn && within (s.deqFreq, p.deqFreq, 1.5f) && s.deqRange == p.deqRange
        && within (s.deqQ, p.deqQ, 0.02f) && within (s.deqGain, p.deqGain, 0.11f) && s.deqMode == p.deqMode
        && s.deqCrest == p.deqCrest && within (s.deqThreshold, p.deqThreshold, 0.11f)
        && within (s.deqKnee, p.deqKnee, 0.11f) && within (s.deqAttack, p.deqAttack, 0.05f)
        && within (s.deqRelease, p.deqRelease, 1.5f) && within (s.deqAutoRelease, p.deqAutoRelease, 0.11f)
        && within (s.deqDbMax, p.deqDbMax, 0.11f)
        && s.compOn == p.compOn && within (s.compThreshold, p.compThreshold, 0.11f)
        && within (s.compRatio, p.compRatio, 0.02f) && within (s.compKnee, p.compKnee, 0.11f)
        && s.compCrest == p.compCrest && within (s.compAttack, p.compAttack, 0.05f)
        && within (s.compRelease, p.compRelease, 1.5f) && within (s.compLtInt, p.compLtInt, 0.0051f)
        && within (s.compEnv, p.compEnv, 0.0051f) && s.compScHpfHz == p.compScHpfHz
        && within (s.compFill, p.compFill, 0.51f) && s.compAutogain == p.compAutogain
        && within (s.compGain, p.compGain, 0.11f) && within (s.compStereoLink, p.compStereoLink, 0.011f)
        && s.limOn == p.limOn && within (s.limThreshold, p.limThreshold, 0.11f)
        && within (s.limVernier, p.limVernier, 0.06f) && within (s.limCeiling, p.limCeiling, 0.02f)
        && within (s.limAttack, p.limAttack, 0.05f) && within (s.limLfAttack, p.limLfAttack, 0.0051f)
        && within (s.limRelease, p.limRelease, 1.5f) && within (s.limDynRelease, p.limDynRelease, 0.0051f)
        && within (s.limOutput, p.limOutput, 0.11f) && s.limTruePeak == p.limTruePeak
        && s.limSafeClip == p.limSafeClip && s.deClip == p.deClip;
}
} // namespace

void VelmoraCorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    abSlots.getStateInformation (parameters, uiExpanded, destData);
}

void VelmoraCorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! abSlots.setStateInformation (parameters, data, sizeInBytes, uiExpanded))
        return;

    // The watcher learns the restored preset, so opening a project never re-applies it.
    lastPresetIndex = currentPresetIndex();
}

int VelmoraCorvaneProcessor::currentPresetIndex() const
{
    const auto* preset = parameters.getRawParameterValue ("preset");
    if (preset == nullptr)
        return 0;
    const float value = preset->load();
    return std::isfinite (value) ? (int) juce::jlimit (-1.0f, (float) kCustomPresetIndex + 1.0f, value) : 0;
}

void VelmoraCorvaneProcessor::setParameterPlainValue (const juce::String& paramId, float value)
{
    auto* parameter = parameters.getParameter (paramId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const float clamped = value < range.start ? range.start : std::min (value, range.end);
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (clamped));

    if (std::abs (parameter->getValue() - normalised) > kParameterTolerance)
        parameter->setValueNotifyingHost (normalised);
}

void VelmoraCorvaneProcessor::applyFactoryPreset (int index)
{
    if (index > kNumFactoryPresets - 1)
        return;

    applyingPreset = true;
    for (const auto& [paramId, value] : presetParameterValues (factoryPreset (index)))
        setParameterPlainValue (paramId, value);
    applyingPreset = false;
}

bool VelmoraCorvaneProcessor::matchesFactoryPreset (int index)
{
    if (index > kNumFactoryPresets - 1)
        return true;
    return settingsMatchRow (makeEngineSettings (settingsSource), factoryPreset (index));
}

void VelmoraCorvaneProcessor::timerCallback()
{
    if (applyingPreset)
        return;

    const int current = currentPresetIndex();
    if (current != lastPresetIndex)
    {
        lastPresetIndex = current;
        if (isFactoryIndex (current))
            applyFactoryPreset (current);
        return;
    }

    if (isFactoryIndex (current) && ! matchesFactoryPreset (current))
    {
        setParameterPlainValue ("preset", (float) kCustomPresetIndex);
        lastPresetIndex = kCustomPresetIndex;
    }
}
