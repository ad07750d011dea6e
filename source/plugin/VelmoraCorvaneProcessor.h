#pragma once

#include "dsp/DynamicsEngine.h"
#include "dsp/MeterTelemetry.h"
#include "plugin/ABSlotStore.h"
#include "plugin/EngineSettingsSource.h"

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

    // Message thread: the editor's "RESET CLIP" and "RESET INT".
    void resetClipLatches();
    void requestIntegratedReset();

    juce::AudioProcessorValueTreeState parameters;
    DynamicsEngine engine;
    MeterTelemetry telemetry;
    ABSlotStore abSlots { juce::StringArray { "bypass" } };

    bool uiExpanded = false;
    std::atomic<bool> applyingPreset { false };
    int lastPresetIndex = 0;

    // Factory presets (message thread): write a row, compare the live settings with it, set one parameter
    // from a value in its own unit.
    void applyFactoryPreset (int index);
    bool matchesFactoryPreset (int index);
    void setParameterPlainValue (const juce::String& paramId, float value);

    // The preset watcher, every 33 ms; public so a test can run one tick.
    void timerCallback() override;

private:
    // "preset" truncated to an integer, 0 when missing.
    int currentPresetIndex() const;
    // Stores the engine's block readings into `telemetry`.
    void publishTelemetry();

    EngineSettingsSource settingsSource { parameters };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraCorvaneProcessor)
};
