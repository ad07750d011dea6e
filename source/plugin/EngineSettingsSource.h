#pragma once

#include "dsp/EngineSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Builds the engine's per-block EngineSettings from the parameter tree. The raw-value pointers of every
// parameter are looked up once at construction, so a snapshot costs a few relaxed loads and no allocation.
// A parameter id the tree does not hold reads as 0.
class EngineSettingsSource
{
public:
    explicit EngineSettingsSource (juce::AudioProcessorValueTreeState& parameters);

    EngineSettings makeEngineSettings() const noexcept;

    // The parameter ids the snapshot reads, in the order of the record's fields.
    static constexpr int kNumSources = 48;
    static const std::array<const char*, kNumSources>& parameterIds();

private:
    float read (int index) const noexcept;

    std::array<const std::atomic<float>*, kNumSources> raw {};
};

EngineSettings makeEngineSettings (const EngineSettingsSource& source) noexcept;

// Convenience for message-thread callers without a cached source (looks every id up once).
EngineSettings makeEngineSettings (juce::AudioProcessorValueTreeState& parameters);

// The side-chain high-pass selector: raw choice value truncated, clamped to 0..3, mapped to 0/60/90/120 Hz.
int sidechainHpfHzFromChoice (float rawValue) noexcept;
