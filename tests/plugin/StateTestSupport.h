#pragma once

#include "plugin/VelmoraCorvaneProcessor.h"

#include <vector>

namespace statetest
{
inline float plain (VelmoraCorvaneProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

inline std::vector<float> normalisedValues (VelmoraCorvaneProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

inline juce::MemoryBlock save (VelmoraCorvaneProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restore (VelmoraCorvaneProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// XML text wrapped the way the framework stores plug-in state.
inline juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// Everything a restore may change: parameters, both slots, the active slot and the two flags.
struct Snapshot
{
    std::vector<float> values;
    std::vector<std::pair<juce::String, float>> slots[2];
    bool valid[2] {};
    int active = 0;
    bool uiExpanded = false;
    int lastPresetIndex = 0;

    explicit Snapshot (VelmoraCorvaneProcessor& p)
        : values (normalisedValues (p)), active (p.abSlots.getActiveSlot()), uiExpanded (p.uiExpanded),
          lastPresetIndex (p.lastPresetIndex)
    {
        for (int s = 0; s < 2; ++s)
        {
            valid[s] = p.abSlots.isSlotValid (s);
            for (const auto& e : p.abSlots.getSlot (s))
                slots[s].emplace_back (e.paramId, e.value);
        }
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && slots[0] == o.slots[0] && slots[1] == o.slots[1] && valid[0] == o.valid[0]
            && valid[1] == o.valid[1] && active == o.active && uiExpanded == o.uiExpanded
            && lastPresetIndex == o.lastPresetIndex;
    }
};

// Counts every parameter change the host would be told about.
struct ChangeCounter : juce::AudioProcessorListener
{
    explicit ChangeCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes;
        changedIndices.add (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    int changes = 0;
    juce::SortedSet<int> changedIndices;
};
} // namespace statetest
