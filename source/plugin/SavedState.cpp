/*
 * Saves and restores through the A/B slot store, then brings the remembered preset index into line
 * with the restored parameters.
 */
#include "plugin/SavedState.h"

#include "plugin/FactoryPresets.h"

#include <cmath>

void SavedState::save (juce::MemoryBlock& destData) const
{
    abSlots.getStateInformation (parameters, uiExpanded, uiScale, destData);
}

bool SavedState::restore (const void* data, int sizeInBytes) const
{
    if (! abSlots.setStateInformation (parameters, data, sizeInBytes, uiExpanded, uiScale))
        return false;
    // Read only after a successful restore, when the parameters hold the new values.
    lastPresetIndex = presetIndexOf (parameters);
    return true;
}

int presetIndexOf (const juce::AudioProcessorValueTreeState& parameters)
{
    const auto* preset = parameters.getRawParameterValue ("preset");
    if (preset == nullptr)
        return 0;
    // Limited before the cast, because converting an out-of-range float to int is undefined: 40
    // becomes 13, -5 becomes -1.
    const float value = preset->load();
    // One past "Custom" (the index after the factory presets) at the most.
    return std::isfinite (value) ? (int) juce::jlimit (-1.0f, (float) kNumFactoryPresets + 1.0f, value) : 0;
}
