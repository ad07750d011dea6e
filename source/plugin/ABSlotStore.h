#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// One stored parameter value: the parameter's normalised 0..1 value.
struct SlotEntry
{
    juce::String paramId;
    float value = 0.0f;
};

// The two A/B comparison slots and the plug-in's saved state (parameters, slots and the detail-view flag).
// Message thread only; no lock.
class ABSlotStore
{
public:
    // Parameters in excludedIds are never stored in a slot and never changed by switching slots.
    explicit ABSlotStore (juce::StringArray excludedIds);

    // Stores the live setting into the active slot and marks it valid.
    void captureActiveSlot (juce::AudioProcessorValueTreeState& parameters);

    // The A button passes 0, the B button 1. A slot used for the first time starts as a copy of the other.
    void selectSlot (juce::AudioProcessorValueTreeState& parameters, int index);

    // COPY: the other slot becomes a copy of the live setting; the live parameters do not change.
    void copyActiveToOther (juce::AudioProcessorValueTreeState& parameters);

    // The framework's binary XML of the "PARAMETERS" tree with an "AB" element, "uiExpanded" and, once the user
    // has picked a size, "uiScale" (0: none picked, and none written).
    void getStateInformation (juce::AudioProcessorValueTreeState& parameters, bool uiExpanded, float uiScale,
                              juce::MemoryBlock& destData);

    // Returns false and changes nothing when the bytes are not a saved state of this plug-in.
    bool setStateInformation (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes,
                              bool& uiExpanded, float& uiScale);

    int getActiveSlot() const noexcept { return activeSlot; }
    bool isSlotValid (int index) const noexcept { return slotValid[slotIndex (index)]; }
    const juce::Array<SlotEntry>& getSlot (int index) const noexcept { return slots[slotIndex (index)]; }

    static constexpr const char* kAbTag = "AB";
    static constexpr const char* kSlotTag = "SLOT";

private:
    static size_t slotIndex (int index) noexcept { return index <= 0 ? 0u : 1u; }
    void restoreSlots (const juce::ValueTree& ab, juce::AudioProcessorValueTreeState& parameters);

    juce::StringArray excludedIds;
    std::array<juce::Array<SlotEntry>, 2> slots;
    std::array<bool, 2> slotValid{ false, false };
    int activeSlot = 0;
};
