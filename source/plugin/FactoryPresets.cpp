/*
 * Holds the factory presets as one array per field and assembles them, on first use, into rows of
 * complete engine settings. Each row starts from the parameter table's defaults, so a field
 * without an array here keeps its default. Lookups by index and by name all read the one table
 * behind factoryPreset(). The last two functions walk the parameter table instead: one turns a
 * preset into a list of ids and values, the other tells whether given settings still match it.
 */
#include "plugin/FactoryPresets.h"

#include "plugin/ParameterTable.h"

#include <cctype>

namespace
{
// The position in a column is the preset's index, so a new preset needs a value at the same
// position in every column. A numeric column that is too short still compiles, with 0 for the
// missing entries.
template <typename T>
using Column = T[kNumFactoryPresets];

constexpr bool on = true;
constexpr bool off = false;

// The table by field, one column per preset. Fields left out are the same in every row and keep the
// plug-in's defaults: deqTune off, deqKnee 0, Auto Level off at -14 LUFS with 3 dB range, autogain on,
// comp gain 0, full stereo link, limiter on with vernier 0, output 0 and the safety clip on.
// clang-format off
constexpr Column<const char*> kName = { "Default",        "Mastering Glue", "Transparent Peak", "Loud Master",
                                        "Bass Safe",      "Dense Bus",      "Mastering Silk",   "Acoustic",
                                        "Classical",      "Vocal",          "Brickwall Clear",  "Immersive Bus" };
// A longer list does not compile; a shorter one would leave the last name null.
static_assert (kName[kNumFactoryPresets - 1] != nullptr, "one name for each factory preset");
//                                        0      1      2      3      4      5      6      7      8      9      10     11
constexpr Column<bool> kDeqOn =         { on,    on,    off,   on,    on,    on,    on,    on,    on,    on,    off,   on };
// Presets 2 and 10 have kDeqOn off but still carry values in the columns below, because
// buildTable() copies every column for every preset. The same holds for the comp columns of
// presets 2, 8 and 10.
constexpr Column<float> kDeqFreq =      { 250,   250,   250,   320,   600,   250,   250,   220,   200,   300,   250,   200 };
constexpr Column<int> kDeqRange =       { 2,     2,     2,     2,     0,     2,     2,     1,     2,     2,     2,     0 };
// A whole number needs no suffix in a float column, since a constant int that a float holds
// exactly is not a narrowing conversion. A fraction in one of the int columns does not compile.
constexpr Column<float> kDeqQ =         { 1.2f,  1.2f,  1.2f,  1.6f,  0.8f,  1,     1,     1,     1.2f,  1.4f,  1.2f,  1 };
constexpr Column<float> kDeqGain =      { 0,     -1.5f, 0,     -2.5f, 3,     -2,    -1.5f, -1,    -0.8f, -2,    0,     -1 };
constexpr Column<int> kDeqMode =        { 0,     0,     0,     0,     1,     2,     0,     0,     0,     0,     0,     0 };
constexpr Column<bool> kDeqPost =       { off,   off,   off,   off,   off,   off,   on,    off,   off,   on,    off,   off };
constexpr Column<int> kDeqCrest =       { 4,     4,     4,     5,     5,     4,     4,     5,     5,     2,     4,     5 };
constexpr Column<float> kDeqThreshold = { -18,   -20,   -18,   -22,   -24,   -18,   -18,   -20,   -16,   -22,   -18,   -20 };
constexpr Column<float> kDeqAttack =    { 5,     5,     5,     3,     10,    4,     6,     10,    15,    1,     5,     8 };
constexpr Column<float> kDeqRelease =   { 400,   350,   400,   250,   600,   300,   450,   600,   900,   150,   400,   500 };
constexpr Column<float> kDeqAutoRel =   { 0,     0,     0,     0,     0,     0,     4,     0,     0,     0,     0,     6 };
constexpr Column<float> kDeqDbMax =     { 8,     6,     8,     8,     6,     6,     4,     3,     2,     5,     8,     3 };
constexpr Column<bool> kCompOn =        { on,    on,    off,   on,    on,    on,    on,    on,    off,   on,    off,   on };
constexpr Column<float> kCompThresh =   { -18,   -18,   -18,   -22,   -16,   -20,   -16,   -14,   -18,   -18,   -18,   -20 };
constexpr Column<float> kCompRatio =    { 1.5f,  1.5f,  1.5f,  2.5f,  2,     4,     1.4f,  1.3f,  1.5f,  2,     1.5f,  1.4f };
constexpr Column<float> kCompKnee =     { 6,     6,     6,     4,     8,     3,     8,     10,    6,     4,     6,     8 };
constexpr Column<int> kCompCrest =      { 3,     3,     3,     5,     4,     4,     3,     6,     3,     2,     3,     4 };
constexpr Column<float> kCompAttack =   { 12,    12,    12,    8,     20,    5,     15,    20,    12,    6,     12,    18 };
constexpr Column<float> kCompRelease =  { 400,   400,   400,   250,   500,   200,   500,   600,   400,   200,   400,   550 };
constexpr Column<float> kCompLtInt =    { 0.2f,  0.2f,  0.2f,  0.6f,  0.3f,  0.4f,  0.3f,  0.3f,  0.2f,  0.3f,  0.2f,  0.4f };
constexpr Column<float> kCompEnv =      { 0.3f,  0.3f,  0.3f,  0.5f,  0.8f,  0.2f,  0.4f,  0.6f,  0.3f,  0.3f,  0.3f,  0.5f };
constexpr Column<int> kCompScHpfHz =    { 90,    90,    90,    120,   120,   60,    90,    120,   90,    120,   90,    90 };
constexpr Column<float> kCompFill =     { -18,   -18,   -18,   -12,   -20,   -15,   -22,   -24,   -18,   -20,   -18,   -22 };
constexpr Column<float> kLimThreshold = { 0,     0,     0,     -1,    -1,    -1,    -0.5f, -0.5f, -0.3f, -0.5f, 0,     -0.5f };
constexpr Column<float> kLimCeiling =   { -1,    -1,    -1,    -0.3f, -1,    -0.5f, -1,    -1,    -1,    -1,    -1,    -1 };
constexpr Column<float> kLimAttack =    { 0.3f,  0.3f,  0.2f,  0.2f,  2,     0.2f,  0.5f,  0.5f,  0.5f,  0.3f,  0.15f, 0.4f };
constexpr Column<float> kLimLfAttack =  { 0.2f,  0.25f, 0.2f,  0.4f,  0.7f,  0.2f,  0.3f,  0.6f,  0.5f,  0.3f,  0.15f, 0.4f };
constexpr Column<float> kLimRelease =   { 150,   200,   300,   180,   600,   150,   250,   400,   500,   180,   120,   300 };
constexpr Column<float> kLimDynRel =    { 0.25f, 0.25f, 0.5f,  0.6f,  0.7f,  0.4f,  0.3f,  0.5f,  0.4f,  0.3f,  0.2f,  0.35f };
constexpr Column<int> kLimTruePeak =    { 1,     1,     1,     1,     1,     1,     1,     1,     2,     1,     2,     2 };
constexpr Column<bool> kDeClip =        { off,   off,   off,   off,   off,   off,   off,   off,   on,    off,   off,   off };
// clang-format on

struct Table
{
    // The struct lets buildTable() return the rows by value, which a bare array does not allow.
    FactoryPreset rows[kNumFactoryPresets];
};

Table buildTable()
{
    Table table;
    // Turns the columns into rows: at i = 3 the row becomes "Loud Master", with a comp threshold
    // of -22, a ratio of 2.5 and a limiter ceiling of -0.3.
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        auto& row = table.rows[i];
        // Assigns only the EngineSettings part of the preset. It has to come before the fields
        // below, or the defaults would overwrite them.
        static_cast<EngineSettings&> (row) = parameterTable::defaultEngineSettings();
        row.name = kName[i];
        row.deqOn = kDeqOn[i];
        row.deqFreq = kDeqFreq[i];
        row.deqRange = kDeqRange[i];
        row.deqQ = kDeqQ[i];
        row.deqGain = kDeqGain[i];
        row.deqMode = kDeqMode[i];
        row.deqPost = kDeqPost[i];
        row.deqCrest = kDeqCrest[i];
        row.deqThreshold = kDeqThreshold[i];
        row.deqAttack = kDeqAttack[i];
        row.deqRelease = kDeqRelease[i];
        row.deqAutoRelease = kDeqAutoRel[i];
        row.deqDbMax = kDeqDbMax[i];
        row.compOn = kCompOn[i];
        row.compThreshold = kCompThresh[i];
        row.compRatio = kCompRatio[i];
        row.compKnee = kCompKnee[i];
        row.compCrest = kCompCrest[i];
        row.compAttack = kCompAttack[i];
        row.compRelease = kCompRelease[i];
        row.compLtInt = kCompLtInt[i];
        row.compEnv = kCompEnv[i];
        row.compScHpfHz = kCompScHpfHz[i];
        row.compFill = kCompFill[i];
        row.limThreshold = kLimThreshold[i];
        row.limCeiling = kLimCeiling[i];
        row.limAttack = kLimAttack[i];
        row.limLfAttack = kLimLfAttack[i];
        row.limRelease = kLimRelease[i];
        row.limDynRelease = kLimDynRel[i];
        row.limTruePeak = kLimTruePeak[i];
        row.deClip = kDeClip[i];
    }
    return table;
}

bool isPresetIndex (int index)
{
    return index >= 0 && index < kNumFactoryPresets;
}

bool equalsIgnoringCase (const char* a, const char* b)
{
    // The cast keeps bytes above 127 from reaching std::tolower as negative numbers, for which its
    // behaviour is undefined.
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::tolower ((unsigned char) *a) != std::tolower ((unsigned char) *b))
            return false;
    // At least one string is at its terminator here, and both are only when the lengths agree:
    // "Vocal" against "Vocals" compares 0 with 's' and fails.
    return *a == *b;
}

} // namespace

const FactoryPreset& factoryPreset (int index)
{
    // A function-local static is built exactly once, even when two threads ask at the same moment.
    static const Table table = buildTable();
    // An index outside 0 to 11 gives the "Default" row, so the reference is valid for any argument
    // and lasts as long as the static table. That includes the -1 of a failed findFactoryPreset(),
    // so a caller that must tell an unknown name from "Default" has to test the index first.
    return table.rows[isPresetIndex (index) ? index : 0];
}

const char* factoryPresetName (int index)
{
    // The text is a string literal from kName, so the caller neither owns nor frees it.
    return factoryPreset (index).name;
}

// Gives the index of the first name that matches in full, whatever its case, so "vocal" finds 9,
// and -1 when none does. The name must not be null, as the comparison reads it at once.
int findFactoryPreset (const char* name)
{
    for (int i = 0; i < kNumFactoryPresets; ++i)
        if (equalsIgnoringCase (name, factoryPresetName (i)))
            return i;
    return -1;
}

std::vector<PresetParameterValue> presetParameterValues (const FactoryPreset& row)
{
    std::vector<PresetParameterValue> values;
    // Entries follow the order of the parameter table. Untouched parameters are left out
    // altogether, so a caller applying the list has no value to write for them.
    for (const auto& p : parameterTable::kRows)
        if (p.preset != parameterTable::Preset::untouched)
            values.push_back ({ p.id, parameterTable::plainValueOf (row, p) });
    return values;
}

bool settingsMatchPreset (const EngineSettings& settings, const FactoryPreset& row)
{
    // Only parameters marked as compared count, and the first that differs settles the answer. A
    // parameter with any other mark can differ from the preset and the settings still match, even
    // if presetParameterValues() lists it.
    for (const auto& p : parameterTable::kRows)
        if (p.preset == parameterTable::Preset::compared && ! parameterTable::fieldsMatch (settings, row, p))
            return false;
    return true;
}
