#include "PresetOption.h"

#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"

int findPresetOption (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789"))
    {
        const int index = trimmed.length() <= 2 ? trimmed.getIntValue() : -1;
        return index < kNumFactoryPresets ? index : -1;
    }
    return findFactoryPreset (trimmed.toRawUTF8());
}

juce::String factoryPresetList()
{
    juce::String list;
    for (int i = 0; i < kNumFactoryPresets; ++i)
        list << juce::String (i).paddedLeft (' ', 2) << "  " << factoryPresetName (i) << "\n";
    return list;
}

void applyPresetOption (VelmoraCorvaneProcessor& processor, int index)
{
    processor.setParameterPlainValue ("preset", (float) index);
    processor.applyFactoryPreset (index);
    // The watcher already knows this choice, so it never writes the row a second time over --set values.
    processor.lastPresetIndex = index;
}
