#pragma once

#include "PluginLoader.h"

#include <functional>

// Runs the message loop until `done` holds or `boundMs` have passed, and returns whether it held. The bound is
// generous: a check waits for what it needs, never for a fixed time that a loaded machine may overrun.
bool pumpMessagesUntil (const std::function<bool()>& done, int boundMs = 10000);

// Prepares an instance as a host does before playing: the rate and block size, then prepareToPlay.
void prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

// Loads the built plug-in like a DAW and checks what the host sees, printing each finding.
class HostCheck
{
public:
    explicit HostCheck (PluginLoader& loaderToUse) : loader (loaderToUse) {}

    // Number of mismatches found (0 means the plug-in passed).
    int run();

private:
    void expect (bool ok, const juce::String& what);
    // Whether there is a display to `purpose`; without one a check is skipped, or fails when CI is set.
    bool hasDisplayFor (const juce::String& purpose);
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

    void checkIdentity();
    void checkBuses (juce::AudioPluginInstance&);
    void checkParameters (juce::AudioPluginInstance&);
    void checkProcessing();
    void checkStateRoundTrip();
    // The host's bypass: one switch named "Bypass" giving the input delayed by the reported latency, sample for
    // sample, then the processed signal again, and kept by a state round trip.
    void checkHostBypass();
    // LV2's "enabled" control at 0 lights the editor's BYPASS (read from the screen) and at 1 puts it out again,
    // while the plug-in's "bypass" stays off. Needs a display; VST3 hosts switch "bypass" itself.
    void checkHostBypassLamp();
    // VST3: the host's content scale (1.25, 1.5, 2) enlarges the editor by as much, and a window the host resizes
    // keeps the view's shape. Needs a display.
    void checkEditorSize();

    // What a strict validator adds: every rate with block sizes 1 to 8192, fixed and changing; parameters set
    // from another thread, state saved and restored, and the editor created and destroyed, all while an audio
    // thread processes; processing again after releaseResources; bus-layout queries.
    void checkRatesAndBlockSizes();
    void checkParametersFromAnotherThread();
    void checkStateWhileProcessing();
    void checkEditorWhileProcessing();
    void checkReleaseAndProcessAgain();
    void checkBusLayoutQueries();

    // Runs a sine through the instance; returns whether every output sample was finite and the output not silent.
    bool processSine (juce::AudioPluginInstance&, double sampleRate, int blockSize, int numSamples);

    PluginLoader& loader;
    int failures = 0;
};
