#pragma once

// The twelve factory settings; the "preset" parameter's choices are their names followed by "Custom".
constexpr int kNumFactoryPresets = 12;

// The name of row `index` (row 0 for any index outside 0..11).
const char* factoryPresetName (int index);
