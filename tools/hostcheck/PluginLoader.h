#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Finds the plug-in inside a built bundle and creates instances of it, as a DAW's scanner does.
class PluginLoader
{
public:
    PluginLoader();

    // Scans the bundle (.vst3 or .lv2); false with a message when it holds no plug-in.
    bool scan (const juce::File& bundle, juce::String& error);

    const juce::PluginDescription& description() const { return desc; }
    bool isLv2() const { return desc.pluginFormatName == "LV2"; }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize, juce::String& error);

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription desc;
};
