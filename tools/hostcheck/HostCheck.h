#pragma once

#include "PluginLoader.h"

// Loads the built plug-in like a DAW and checks what the host sees, printing each finding.
class HostCheck
{
public:
    explicit HostCheck (PluginLoader& loaderToUse) : loader (loaderToUse) {}

    // Number of mismatches found (0 means the plug-in passed).
    int run();

private:
    void expect (bool ok, const juce::String& what);
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

    void checkIdentity();
    void checkBuses (juce::AudioPluginInstance&);
    void checkParameters (juce::AudioPluginInstance&);
    void checkProcessing();
    void checkStateRoundTrip();

    // Runs a sine through the instance; returns whether every output sample was finite and the output not silent.
    bool processSine (juce::AudioPluginInstance&, double sampleRate, int blockSize, int numSamples);

    PluginLoader& loader;
    int failures = 0;
};
