#pragma once

#include "dsp/EngineSettings.h"
#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Builds the engine's per-block EngineSettings from the parameter tree, one table row at a time. The
// raw-value pointers of every parameter are looked up once at construction, so a snapshot costs a few relaxed
// loads and no allocation. A parameter id the tree does not hold reads as 0.
class EngineSettingsSource
{
public:
    explicit EngineSettingsSource (juce::AudioProcessorValueTreeState& parameters);

    EngineSettings makeEngineSettings() const noexcept;

private:
    std::array<const std::atomic<float>*, parameterTable::kNumParameters> raw{};
};

// For message-thread callers without a cached source (looks every id up once).
EngineSettings makeEngineSettings (juce::AudioProcessorValueTreeState& parameters);
