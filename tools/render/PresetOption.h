#pragma once

#include <juce_core/juce_core.h>

class VelmoraCorvaneProcessor;

// "--preset NAME": a factory preset by its name (letter case aside) or by its index 0..11; -1 when neither.
int findPresetOption (const juce::String& text);

// The twelve factory presets, one per line as "index  name", for --list-presets and unknown names.
juce::String factoryPresetList();

// Chooses the preset as the editor's preset box does and writes its row at once.
void applyPresetOption (VelmoraCorvaneProcessor& processor, int index);
