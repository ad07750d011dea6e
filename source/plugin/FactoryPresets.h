#pragma once

#include <array>

// The twelve factory settings; the "preset" parameter's choices are their names followed by "Custom".
// Every field after the name has the name, type and unit of the EngineSettings field of the same name:
// fractions instead of percent, one-based detector positions, the side-chain filter in Hz.
struct FactoryPreset
{
    const char* name = "";

    bool deqOn = true;
    float deqFreq = 250.0f;
    int deqRange = 2;
    float deqQ = 1.2f;
    float deqGain = 0.0f;
    int deqMode = 0;
    bool deqTune = false;
    bool deqPost = false;
    int deqCrest = 4;
    float deqThreshold = -18.0f;
    float deqKnee = 0.0f;
    float deqAttack = 5.0f;
    float deqRelease = 400.0f;
    float deqAutoRelease = 0.0f;
    float deqDbMax = 8.0f;

    bool alOn = false;
    float alTarget = -14.0f;
    float alRange = 3.0f;
    float alGateLufs = -50.0f;
    float alWindowSeconds = 2.5f;

    bool compOn = true;
    float compThreshold = -18.0f;
    float compRatio = 1.5f;
    float compKnee = 6.0f;
    int compCrest = 3;
    float compAttack = 12.0f;
    float compRelease = 400.0f;
    float compLtInt = 0.2f;
    float compEnv = 0.3f;
    int compScHpfHz = 90;
    float compFill = -18.0f;
    bool compAutogain = true;
    float compGain = 0.0f;
    float compStereoLink = 1.0f;

    bool limOn = true;
    float limThreshold = 0.0f;
    float limVernier = 0.0f;
    float limCeiling = -1.0f;
    float limAttack = 0.3f;
    float limLfAttack = 0.2f;
    float limRelease = 150.0f;
    float limDynRelease = 0.25f;
    float limOutput = 0.0f;
    int limTruePeak = 1;
    bool limSafeClip = true;

    bool deClip = false;
};

constexpr int kNumFactoryPresets = 12;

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

constexpr int kNumPresetParameters = 44;

// The 44 parameter values a preset row writes, in the order they are written.
std::array<PresetParameterValue, kNumPresetParameters> presetParameterValues (const FactoryPreset& row);
