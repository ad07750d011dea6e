// The processor's saved state and its factory-preset watcher. Message thread only.
#include "plugin/VelmoraCorvaneProcessor.h"

#include "plugin/FactoryPresets.h"
#include "plugin/SavedState.h"

#include <cmath>

namespace
{
// One past the last factory preset, so isFactoryIndex is false for it and the watcher never tries
// to apply it.
constexpr int kCustomPresetIndex = kNumFactoryPresets;
constexpr float kParameterTolerance = 1.0e-6f;

bool isFactoryIndex (int index)
{
    return index >= 0 && index < kNumFactoryPresets;
}
} // namespace

void VelmoraCorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    savedState().save (destData);
}

void VelmoraCorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    savedState().restore (data, sizeInBytes);
}

SavedState VelmoraCorvaneProcessor::savedState()
{
    return { parameters, abSlots, uiExpanded, uiScale, lastPresetIndex };
}

// Takes a value in the parameter's own unit, clamps it to the range, snaps it to a legal step and
// converts it to the 0 to 1 form the host uses. An unknown id is ignored.
void VelmoraCorvaneProcessor::setParameterPlainValue (const juce::String& paramId, float value)
{
    auto* parameter = parameters.getParameter (paramId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const float clamped = value < range.start ? range.start : std::min (value, range.end);
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (clamped));

    // Compared after snapping, so a value that lands on the current step sends the host no change.
    if (std::abs (parameter->getValue() - normalised) > kParameterTolerance)
        parameter->setValueNotifyingHost (normalised);
}

void VelmoraCorvaneProcessor::applyFactoryPreset (int index)
{
    if (index > kNumFactoryPresets - 1)
        return;

    // While this is set timerCallback returns at once, so a half-written row is not taken for a
    // user's edit.
    applyingPreset = true;
    for (const auto& [paramId, value] : presetParameterValues (factoryPreset (index)))
        setParameterPlainValue (paramId, value);
    applyingPreset = false;
}

bool VelmoraCorvaneProcessor::matchesFactoryPreset (int index)
{
    // The custom index has no row to depart from, so it counts as matching.
    if (index > kNumFactoryPresets - 1)
        return true;
    return settingsMatchPreset (settingsSource.makeEngineSettings(), factoryPreset (index));
}

void VelmoraCorvaneProcessor::timerCallback()
{
    if (applyingPreset)
        return;

    const int current = presetIndexOf (parameters);
    if (current != lastPresetIndex)
    {
        lastPresetIndex = current;
        if (isFactoryIndex (current))
            applyFactoryPreset (current);
        // The new row is first compared with the live settings on the next tick.
        return;
    }

    if (isFactoryIndex (current) && ! matchesFactoryPreset (current))
    {
        setParameterPlainValue ("preset", (float) kCustomPresetIndex);
        // Recorded at once, so picking the same factory preset again counts as a change and writes
        // its row anew.
        lastPresetIndex = kCustomPresetIndex;
    }
}
