#pragma once

#include "dsp/DynamicsEngine.h"
#include "dsp/meters/MeterTelemetry.h"
#include "plugin/ABSlotStore.h"
#include "plugin/EngineSettingsSource.h"
#include "plugin/SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The object the host talks to: owns the parameters and everything the plug-in keeps with a project.
class VelmoraCorvaneProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    VelmoraCorvaneProcessor();
    ~VelmoraCorvaneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    // Hosts that bypass the plug-in themselves get the same latency-matched dry path as "bypass", never the
    // undelayed input, and the meters keep running.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    // "bypass" is the host's bypass, so a host shows one Bypass switch and no extra one of the framework's.
    // Not in LV2: its wrapper would write the parameter from the audio thread on every block (taking the
    // parameter's listener lock and waking the editor's attachment). There the host's "enabled" control
    // reaches the same dry path through processBlockBypassed, and the bundle's description leaves "bypass"
    // out of its host parameters so the host still shows one Bypass.
    juce::AudioProcessorParameter* getBypassParameter() const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Whether the last block ran through the host's own bypass (LV2's "enabled" control at 0), which leaves
    // "bypass" as it is; the editor lights BYPASS by it.
    bool isBypassedByHost() const noexcept { return bypassedByHost.load (std::memory_order_relaxed); }

    // Message thread: the editor's "RESET CLIP" and "RESET INT".
    void resetClipLatches();
    void requestIntegratedReset();

    juce::AudioProcessorValueTreeState parameters;
    DynamicsEngine engine;
    MeterTelemetry telemetry;
    ABSlotStore abSlots{ juce::StringArray{ "bypass" } };

    bool uiExpanded = false;
    // The editor's scale saved with the project: 0 until the user picks a size (and in older projects), when a
    // new editor opens at the user's default size.
    float uiScale = 0.0f;
    // The history strip's window in seconds (5, 10 or 30), kept while the processor lives.
    int historySeconds = 10;
    std::atomic<bool> applyingPreset{ false };
    int lastPresetIndex = 0;

    // Factory presets (message thread): write a row, compare the live settings with it, set one parameter
    // from a value in its own unit.
    void applyFactoryPreset (int index);
    bool matchesFactoryPreset (int index);
    void setParameterPlainValue (const juce::String& paramId, float value);

    // The preset watcher, every 33 ms; public so a test can run one tick.
    void timerCallback() override;

private:
    // The state calls' view of the members above.
    SavedState savedState();
    // Stores the engine's block readings into `telemetry`.
    void publishTelemetry();
    // One block through the engine with the given settings; the shared body of both process calls.
    void processWithSettings (juce::AudioBuffer<float>&, const EngineSettings&);

    EngineSettingsSource settingsSource{ parameters };
    juce::AudioProcessorParameter* const bypassParameter;
    std::atomic<bool> bypassedByHost{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraCorvaneProcessor)
};
