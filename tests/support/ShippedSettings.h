#pragma once

// The settings the plug-in ships with, as the engine sees them: read from a freshly constructed processor, and
// from one that has applied a factory preset the way the preset chooser does. Tests and benchmarks that speak of
// "defaults" or "presets" use these, never a hand-made EngineSettings.

#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <string>
#include <vector>

namespace shipped
{
inline EngineSettings defaults()
{
    VelmoraCorvaneProcessor processor;
    return makeEngineSettings (processor.parameters);
}

inline EngineSettings preset (int index)
{
    VelmoraCorvaneProcessor processor;
    processor.applyFactoryPreset (index);
    return makeEngineSettings (processor.parameters);
}

struct NamedSettings
{
    std::string name;
    EngineSettings settings;
};

// "Default settings" first, then the twelve factory presets by name.
inline std::vector<NamedSettings> defaultsAndPresets()
{
    std::vector<NamedSettings> all{ { "Default settings", defaults() } };
    for (int i = 0; i < kNumFactoryPresets; ++i)
        all.push_back ({ factoryPresetName (i), preset (i) });
    return all;
}
} // namespace shipped
