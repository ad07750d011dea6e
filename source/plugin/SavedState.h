#pragma once

#include "plugin/ABSlotStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's saved state over the members the processor keeps it in: the parameters, the A/B slots, the
// detail-view flag, the editor's scale and the preset the factory-preset watcher last saw. The processor's two state
// calls are these, and the saved-state fuzzer drives the same code. Message thread only.
struct SavedState
{
    juce::AudioProcessorValueTreeState& parameters;
    ABSlotStore& abSlots;
    bool& uiExpanded;
    float& uiScale;
    int& lastPresetIndex;

    void save (juce::MemoryBlock& destData) const;

    // Returns false and changes nothing when the bytes are not a saved state of this plug-in. The watcher
    // learns the restored preset, so opening a project never re-applies it.
    bool restore (const void* data, int sizeInBytes) const;
};

// "preset" truncated to an integer and kept within one step of its range; 0 when missing or not a number.
int presetIndexOf (const juce::AudioProcessorValueTreeState& parameters);
