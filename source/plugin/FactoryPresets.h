#pragma once

#include "dsp/EngineSettings.h"
#include "plugin/ParameterTable.h"

#include <vector>

// The twelve factory settings; the "preset" parameter's choices are their names followed by "Custom".
// A row is a whole EngineSettings record: the plug-in's defaults with the row's own values written over them.
struct FactoryPreset : EngineSettings
{
    const char* name = "";
};

using parameterTable::kNumFactoryPresets;

// Row `index` of the table, row 0 for any index outside 0..11. Built once, on first use, from any thread.
const FactoryPreset& factoryPreset (int index);

// The name of row `index` (row 0 for any index outside 0..11).
const char* factoryPresetName (int index);

// The index of the preset called `name` (letter case aside), or -1.
int findFactoryPreset (const char* name);

// One parameter written by a preset: its id and the value in the parameter's own unit.
struct PresetParameterValue
{
    const char* paramId;
    float value;
};

// The parameter values a preset row writes (every parameter the table marks as written by presets), in table
// order.
std::vector<PresetParameterValue> presetParameterValues (const FactoryPreset& row);

// Whether the live settings still equal the row in every parameter the preset watcher compares.
bool settingsMatchPreset (const EngineSettings& settings, const FactoryPreset& row);
