#pragma once

#include "dsp/EngineSettings.h"

#include <array>
#include <cstring>

// Every host parameter in one row: id, name, kind, range, the text hosts show, the EngineSettings field it
// sets (whose value in EngineSettings{} is the parameter's default) and how factory presets treat it. The parameter
// layout, the engine snapshot, the preset rows and their matching are all built from this table, in its order, which is
// the order hosts enumerate. Plain C++, so tools that only need to know the parameters (the host check) can read it
// too.
namespace parameterTable
{
enum class Kind
{
    toggle,
    choice,
    continuous
};

// How the parameter's plain value becomes its EngineSettings field.
enum class Conversion
{
    none,       // not read by the engine
    toggle,     // bool: on when strictly above 0.5
    index,      // int: the choice index, truncated toward zero
    position,   // int: the choice index plus one (one-based detector positions)
    plain,      // float: unchanged
    percent,    // float: percent to a fraction
    sidechainHz // int: the side-chain filter choice as 0, 60, 90 or 120 Hz
};

// The text a continuous parameter shows.
enum class Text
{
    unit,        // the value with `decimals` places, then a space and the unit when there is one
    autoRelease, // "OFF" below 0.05, else 1 decimal and " s"
    fill         // "OFF" at or below -30.5, else 1 decimal and " dB"
};

// How factory presets treat the parameter.
enum class Preset
{
    untouched, // left as the user set it
    written,   // written by a preset, not compared by the preset watcher
    compared   // written, and a difference beyond `matchTolerance` turns the preset to "Custom"
};

struct Range
{
    float min = 0.0f, max = 1.0f, step = 1.0f;
    float centre = 0.0f; // with `skewed`, the value at the middle of the control's travel
    bool skewed = false;
};

constexpr Range linear (float min, float max, float step)
{
    return { min, max, step, 0.0f, false };
}
constexpr Range centred (float min, float max, float step, float centre)
{
    return { min, max, step, centre, true };
}

struct Field
{
    bool EngineSettings::*flag = nullptr;
    int EngineSettings::*number = nullptr;
    float EngineSettings::*value = nullptr;
};

struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    Range range;
    float defaultValue;                   // plain units, from the field: 0 or 1 for a switch, the index for a choice
    const char* const* choices = nullptr; // null for "preset": its choices are the factory preset names
    int numChoices = 0;
    Text text = Text::unit;
    const char* unit = "";
    int decimals = 0;
    Conversion conversion = Conversion::none;
    Field field;
    Preset preset = Preset::untouched;
    float matchTolerance = 0.0f; // in the engine's unit; switches and choices must match exactly
};

inline constexpr int kSidechainHz[] = { 0, 60, 90, 120 };

// The parameter's plain value that gives the row's field as `settings` holds it (the side-chain filter: the
// nearest choice).
constexpr float plainValueOf (const EngineSettings& s, const Row& row) noexcept
{
    switch (row.conversion)
    {
    case Conversion::toggle: return s.*row.field.flag ? 1.0f : 0.0f;
    case Conversion::index: return (float) (s.*row.field.number);
    case Conversion::position: return (float) (s.*row.field.number - 1);
    case Conversion::plain: return s.*row.field.value;
    case Conversion::percent: return s.*row.field.value * 100.0f;
    case Conversion::sidechainHz:
    {
        // The nearest choice; a tie keeps the lower one.
        const int hz = s.*row.field.number;
        const auto distance = [hz] (int choiceHz) { return choiceHz > hz ? choiceHz - hz : hz - choiceHz; };
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (distance (kSidechainHz[i]) < distance (kSidechainHz[best]))
                best = i;
        return (float) best;
    }
    case Conversion::none: break;
    }
    return 0.0f;
}

// A row's default is its field in EngineSettings{}, the shipped defaults, in the parameter's unit. A percent
// is snapped to the control's step in double, because a fraction times 100 in float is not exact (0.3f gives
// 30.0000019).
constexpr float defaultPlainValue (const Row& row) noexcept
{
    const float plain = plainValueOf (EngineSettings{}, row);
    if (row.conversion != Conversion::percent)
        return plain;
    const double steps = (double) plain / row.range.step;
    const auto nearest = (long long) (steps < 0 ? steps - 0.5 : steps + 0.5);
    return (float) ((double) nearest * row.range.step);
}

// Row builders, so each row reads as one line of facts.
constexpr Row toggle (const char* id, const char* name, bool EngineSettings::*field, Preset preset)
{
    Row s{ id, name, Kind::toggle, linear (0, 1, 1), 0.0f };
    s.conversion = Conversion::toggle;
    s.field.flag = field;
    s.preset = preset;
    s.defaultValue = defaultPlainValue (s);
    return s;
}

template <int N>
constexpr Row choice (const char* id, const char* name, const char* const (&choices)[N], Conversion conversion,
                      int EngineSettings::*field, Preset preset)
{
    Row s{ id, name, Kind::choice, linear (0, N - 1, 1), 0.0f, choices, N };
    s.conversion = conversion;
    s.field.number = field;
    s.preset = preset;
    s.defaultValue = defaultPlainValue (s);
    return s;
}

constexpr Row continuous (const char* id, const char* name, Range range, const char* unit, int decimals,
                          Conversion conversion, float EngineSettings::*field, float matchTolerance)
{
    Row s{ id, name, Kind::continuous, range, 0.0f };
    s.unit = unit;
    s.decimals = decimals;
    s.conversion = conversion;
    s.field.value = field;
    s.preset = Preset::compared;
    s.matchTolerance = matchTolerance;
    s.defaultValue = defaultPlainValue (s);
    return s;
}

constexpr Row withText (Row s, Text text)
{
    s.text = text;
    return s;
}

constexpr Row withPreset (Row s, Preset preset)
{
    s.preset = preset;
    return s;
}

inline constexpr const char* kDeqRangeChoices[] = { "x0.1", "x1", "x10" };
inline constexpr const char* kDeqModeChoices[] = { "ABOVE", "BELOW", "THRU", "MAN" };
inline constexpr const char* kDeqCrestChoices[] = { "1 PK", "2", "3", "4", "5 RMS", "AUTO" };
inline constexpr const char* kCompCrestChoices[] = { "1 PK", "2", "3", "4", "5", "6 RMS" };
inline constexpr const char* kScHpfChoices[] = { "OFF", "60 Hz", "90 Hz", "120 Hz" };
inline constexpr const char* kTruePeakChoices[] = { "OFF", "2x", "4x" };

// The factory presets (their list is in FactoryPresets.cpp); "preset" chooses among them, then "Custom".
constexpr int kNumFactoryPresets = 12;
constexpr int kNumPresetChoices = kNumFactoryPresets + 1;

// Short names for the rows below.
using C = Conversion;
using P = Preset;
using S = EngineSettings;

// Matching tolerances are in the engine's unit: about one step of the control, so a preset still matches
// after a host has stored and restored its values, and fractions about half a percent of their control.
// clang-format off
inline constexpr Row kRows[] = {
    {"preset", "Preset", Kind::choice, linear (0, kNumPresetChoices - 1, 1), 0.0f, nullptr,
     kNumPresetChoices},

    toggle ("deqOn", "Dynamic EQ On", &S::deqOn, P::compared),
    continuous ("deqFreq", "DEQ Frequency", centred (200, 2000, 1, 632), "Hz", 0, C::plain, &S::deqFreq,
                1.5f),
    choice ("deqRange", "DEQ Range", kDeqRangeChoices, C::index, &S::deqRange, P::compared),
    continuous ("deqQ", "DEQ Q", centred (0.4f, 8, 0.01f, 1.6f), "", 2, C::plain, &S::deqQ, 0.02f),
    continuous ("deqGain", "DEQ Gain Change", linear (-12, 12, 0.1f), "dB", 1, C::plain, &S::deqGain,
                0.11f),
    choice ("deqMode", "DEQ Mode", kDeqModeChoices, C::index, &S::deqMode, P::compared),
    toggle ("deqTune", "DEQ Tune", &S::deqTune, P::written),
    toggle ("deqPost", "DEQ Post Filter", &S::deqPost, P::written),
    choice ("deqCrest", "DEQ Crest", kDeqCrestChoices, C::position, &S::deqCrest, P::compared),
    continuous ("deqThreshold", "DEQ Threshold", linear (-30, 20, 0.1f), "dB", 1, C::plain,
                &S::deqThreshold, 0.11f),
    continuous ("deqKnee", "DEQ Knee", linear (0, 12, 0.1f), "dB", 1, C::plain, &S::deqKnee, 0.11f),
    continuous ("deqAttack", "DEQ Attack", centred (0.2f, 20, 0.01f, 3), "ms", 2, C::plain, &S::deqAttack,
                0.05f),
    continuous ("deqRelease", "DEQ Static Release", centred (50, 3000, 1, 400), "ms", 0, C::plain,
                &S::deqRelease, 1.5f),
    withText (continuous ("deqAutoRelease", "DEQ Auto Release", linear (0, 15, 0.1f), "", 1, C::plain,
                          &S::deqAutoRelease, 0.11f),
              Text::autoRelease),
    continuous ("deqDbMax", "DEQ dB-Max", linear (2, 15, 0.1f), "dB", 1, C::plain, &S::deqDbMax, 0.11f),

    toggle ("compOn", "Compressor On", &S::compOn, P::compared),
    continuous ("compThreshold", "Comp Threshold", linear (-24, 18, 0.1f), "dB", 1, C::plain,
                &S::compThreshold, 0.11f),
    continuous ("compRatio", "Comp Ratio", centred (1, 20, 0.01f, 2.5f), ":1", 2, C::plain,
                &S::compRatio, 0.02f),
    continuous ("compKnee", "Comp Knee", linear (0, 12, 0.1f), "dB", 1, C::plain, &S::compKnee, 0.11f),
    choice ("compCrest", "Comp Crest", kCompCrestChoices, C::position, &S::compCrest, P::compared),
    continuous ("compAttack", "Comp Attack", centred (0.05f, 30, 0.01f, 3), "ms", 2, C::plain,
                &S::compAttack, 0.05f),
    continuous ("compRelease", "Comp Release", centred (50, 2000, 1, 350), "ms", 0, C::plain,
                &S::compRelease, 1.5f),
    continuous ("compLtInt", "Comp LT-INT", linear (0, 100, 0.5f), "%", 0, C::percent, &S::compLtInt,
                0.0051f),
    continuous ("compEnv", "Comp ENV", linear (0, 100, 0.5f), "%", 0, C::percent, &S::compEnv, 0.0051f),
    choice ("compScHpf", "Comp Sidechain HPF", kScHpfChoices, C::sidechainHz, &S::compScHpfHz,
            P::compared),
    withText (continuous ("compFill", "Comp FILL", linear (-31, -4, 0.5f), "", 1, C::plain, &S::compFill,
                          0.51f),
              Text::fill),
    toggle ("compAutogain", "Comp Autogain", &S::compAutogain, P::compared),
    continuous ("compGain", "Comp Gain", linear (-20, 20, 0.1f), "dB", 1, C::plain, &S::compGain, 0.11f),
    continuous ("compStereoLink", "Comp Stereo Link", linear (0, 100, 1), "%", 0, C::percent,
                &S::compStereoLink, 0.011f),

    toggle ("limOn", "Limiter On", &S::limOn, P::compared),
    continuous ("limThreshold", "Lim Threshold", linear (-12, 6, 0.1f), "dB", 1, C::plain,
                &S::limThreshold, 0.11f),
    continuous ("limVernier", "Lim Vernier", linear (-2, 2, 0.05f), "dB", 2, C::plain, &S::limVernier,
                0.06f),
    continuous ("limCeiling", "Lim Ceiling", linear (-3, -0.1f, 0.01f), "dBFS", 2, C::plain,
                &S::limCeiling, 0.02f),
    continuous ("limAttack", "Lim Static Attack", centred (0.02f, 7, 0.01f, 0.7f), "ms", 2, C::plain,
                &S::limAttack, 0.05f),
    continuous ("limLfAttack", "Lim LF-Attack", linear (0, 100, 0.5f), "%", 0, C::percent,
                &S::limLfAttack, 0.0051f),
    continuous ("limRelease", "Lim Static Release", centred (50, 3000, 1, 400), "ms", 0, C::plain,
                &S::limRelease, 1.5f),
    continuous ("limDynRelease", "Lim Dynamic Release", linear (0, 100, 0.5f), "%", 0, C::percent,
                &S::limDynRelease, 0.0051f),
    continuous ("limOutput", "Lim Output", linear (-10, 10, 0.1f), "dB", 1, C::plain, &S::limOutput,
                0.11f),
    choice ("limTruePeak", "Lim True Peak", kTruePeakChoices, C::index, &S::limTruePeak, P::compared),
    toggle ("limSafeClip", "Lim Safety Clip", &S::limSafeClip, P::compared),

    toggle ("alOn", "Auto Level On", &S::alOn, P::written),
    withPreset (continuous ("alTarget", "Auto Level Target", linear (-20, -8, 0.1f), "LUFS", 1, C::plain,
                            &S::alTarget, 0),
                P::written),
    withPreset (
        continuous ("alRange", "Auto Level Range", linear (0, 6, 0.1f), "dB", 1, C::plain, &S::alRange, 0),
        P::written),

    toggle ("deClip", "De-Clipper", &S::deClip, P::compared),
    toggle ("bypass", "Bypass", &S::bypass, P::untouched),
    toggle ("deltaListen", "Delta Listen", &S::deltaListen, P::untouched),
    toggle ("autoHandoff", "Auto-Handoff Trio", &S::autoHandoff, P::untouched),
    toggle ("levelMatch", "Level Match", &S::levelMatch, P::untouched),
};
// clang-format on

constexpr int kNumParameters = (int) std::size (kRows);

// The row of `id`, or -1.
inline int indexOf (const char* id)
{
    for (int i = 0; i < kNumParameters; ++i)
        if (std::strcmp (kRows[i].id, id) == 0)
            return i;
    return -1;
}

// The side-chain high-pass selector: the choice truncated, clamped to 0..3, as 0, 60, 90 or 120 Hz.
int sidechainHzFromChoice (float choice) noexcept;

// Sets the row's EngineSettings field from the parameter's plain value.
void setEngineField (EngineSettings& settings, const Row& row, float plainValue) noexcept;

// Whether the row's field agrees in both records: switches and choices exactly, values within matchTolerance.
bool fieldsMatch (const EngineSettings& a, const EngineSettings& b, const Row& row) noexcept;

// The engine settings every parameter gives at its default.
EngineSettings defaultEngineSettings() noexcept;
} // namespace parameterTable
