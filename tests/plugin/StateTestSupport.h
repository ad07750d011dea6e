/*
 * Helpers for tests that save a processor's state, alter it and load it again. A block from `save`
 * or `wrap` goes back in through `restore`, or through `xmlOf` when the test wants its XML.
 * `normalisedValues` and `ChangeCounter` then show what the reload did to the parameters.
 */
#pragma once

#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/StateChecks.h"

#include <vector>

namespace statetest
{
inline float plain (VelmoraCorvaneProcessor& p, const char* id)
{
    // The value is in the parameter's own units, not 0 to 1. An unknown id gives a null pointer
    // here, so `id` must exist.
    return p.parameters.getRawParameterValue (id)->load();
}

inline std::vector<float> normalisedValues (VelmoraCorvaneProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

using statecheck::save;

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
    // Text that does not parse leaves the block empty.
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

using statecheck::Snapshot;

// Counts every parameter change the host would be told about.
struct ChangeCounter : juce::AudioProcessorListener
{
    // The destructor unregisters through the stored reference, so the processor must outlive the
    // counter.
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
    // Three changes to one parameter add 3 to `changes` but a single index here.
    juce::SortedSet<int> changedIndices;
};
} // namespace statetest
