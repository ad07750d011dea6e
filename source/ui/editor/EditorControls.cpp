/*
 * Builds the table of the editor's parameter controls on first use and hands out the same table
 * from then on. The small helpers work out grid places and fill in the view, so that a table entry
 * states little more than its id, label, kind and place. rows gives the whole table in
 * construction order, and find searches it by parameter id.
 */
#include "ui/editor/EditorControls.h"

#include "ui/editor/EditorLayout.h"

namespace editorcontrols
{
namespace
{
using R = juce::Rectangle<int>;
using namespace editorlayout;

// The detail page's knob grids: 104 px columns from the content's left for the dynamic EQ and the limiter, 95 px
// columns from 882 for the compressor, 94 px rows.
constexpr int kKnobHeight = 94;
// y is the top of the knob row. Column 3 at y 422 starts 312 px right of the content's left edge
// and ends at 516, which is where the next knob row begins.
R eqLimKnob (int column, int y)
{
    return { contentLeft + 104 * column, y, 104, kKnobHeight };
}
// Column 3 starts at 882 + 285 = 1167 and ends at 1262. The row height is shared with eqLimKnob,
// so the rows at 422 and 516 line up across both halves of the page.
R compKnob (int column, int y)
{
    return { 882 + 95 * column, y, 95, kKnobHeight };
}

// A place shared by both views.
Row both (const char* id, const char* label, Kind kind, R place)
{
    // The one rectangle serves as compact and as detail place, so the control stays put when the
    // view changes.
    return { id, label, kind, View::both, place, place };
}

// A stage's ON switch, in its card's header row.
Row stageSwitch (const char* id, int stage)
{
    // Only x depends on the view; the header row's y and the switch's size are the same in both.
    // The compact place must come first below, as Row declares it before the detail one.
    const auto at = [stage] (bool detail)
    { return R (stageToggleX (stage, detail), stageHeaderY, stageToggleWidth, stageHeaderHeight); };
    return { id, "ON", Kind::toggle, View::both, at (false), at (true) };
}

// The compact place stays an empty rectangle, so it must not be used to lay the control out.
Row detail (const char* id, const char* label, Kind kind, R place)
{
    return { id, label, kind, View::detail, {}, place };
}

std::vector<Row> makeRows()
{
    // Keep the shared rows ahead of the detail ones, as rows promises that order, and give each
    // row an id of its own, since find stops at the first match. BYPASS has two empty places
    // because the top bar positions it. Places are literal pixels at 100 %, so widening one
    // control means moving its neighbours: LEVEL MATCH ends at 408 + 126 = 534, 8 px before
    // DE-CLIP at 542.
    return {
        { "bypass", "BYPASS", Kind::toggle, View::topBar, {}, {}, "danger" },
        stageSwitch ("deqOn", 0),
        stageSwitch ("compOn", 1),
        stageSwitch ("limOn", 2),
        // The three switches share the reset buttons' row.
        both ("autoHandoff", "AUTO-HANDOFF", Kind::toggle, { contentLeft, resetRowY, 138, 26 }),
        both ("levelMatch", "LEVEL MATCH", Kind::toggle, { 408, resetRowY, 126, 26 }),
        both ("deClip", "DE-CLIP", Kind::toggle, { 542, resetRowY, 102, 26 }),
        both ("alOn", "AUTO LEVEL", Kind::toggle, { 274, 308, 116, 24 }),
        both ("alTarget", "Target", Kind::compactKnob, { 394, 290, autoLevelKnobWidth, 58 }),
        both ("alRange", "Range", Kind::compactKnob, { 398 + autoLevelKnobWidth, 290, autoLevelKnobWidth, 58 }),

        detail ("deqFreq", "Frequency", Kind::knob, eqLimKnob (0, 422)),
        detail ("deqQ", "Q", Kind::knob, eqLimKnob (1, 422)),
        detail ("deqGain", "Gain", Kind::knob, eqLimKnob (2, 422)),
        detail ("deqThreshold", "Threshold", Kind::knob, eqLimKnob (3, 422)),
        detail ("deqKnee", "Knee", Kind::knob, eqLimKnob (4, 422)),
        detail ("deqAttack", "Attack", Kind::knob, eqLimKnob (0, 516)),
        detail ("deqRelease", "Release", Kind::knob, eqLimKnob (1, 516)),
        detail ("deqAutoRelease", "Auto Rel.", Kind::knob, eqLimKnob (2, 516)),
        detail ("deqDbMax", "dB-Max", Kind::knob, eqLimKnob (3, 516)),
        // The segment rows get the width their choices need; the switches share the bottom knob row.
        detail ("deqRange", "FREQ RANGE", Kind::segment, { contentLeft, 634, 118, 28 }),
        detail ("deqMode", "MODE", Kind::segment, { 388, 634, 196, 28 }),
        detail ("deqCrest", "DETECTOR", Kind::segment, { 592, 634, 226, 28 }),
        detail ("deqTune", "TUNE", Kind::toggle, { 694, 528, 104, 28 }),
        detail ("deqPost", "POST FILTER", Kind::toggle, { 694, 564, 104, 28 }),

        detail ("compThreshold", "Threshold", Kind::knob, compKnob (0, 422)),
        detail ("compRatio", "Ratio", Kind::knob, compKnob (1, 422)),
        detail ("compKnee", "Knee", Kind::knob, compKnob (2, 422)),
        detail ("compAttack", "Attack", Kind::knob, compKnob (3, 422)),
        detail ("compRelease", "Release", Kind::knob, compKnob (0, 516)),
        detail ("compLtInt", "LT-INT", Kind::knob, compKnob (1, 516)),
        detail ("compEnv", "ENV", Kind::knob, compKnob (2, 516)),
        detail ("compFill", "FILL", Kind::knob, compKnob (3, 516)),
        detail ("compGain", "Gain", Kind::knob, compKnob (0, 610)),
        detail ("compStereoLink", "Link", Kind::knob, compKnob (1, 610)),
        detail ("compCrest", "DETECTOR", Kind::segment, { 1076, 628, 182, 28 }),
        detail ("compScHpf", "SIDE-CHAIN HPF", Kind::segment, { 1076, 676, 182, 28 }),
        detail ("compAutogain", "AUTOGAIN", Kind::toggle, { 882, 708, 116, 26 }),

        detail ("limThreshold", "Threshold", Kind::knob, eqLimKnob (0, 694)),
        detail ("limVernier", "Vernier", Kind::knob, eqLimKnob (1, 694)),
        detail ("limCeiling", "Ceiling", Kind::knob, eqLimKnob (2, 694)),
        detail ("limAttack", "Static Att.", Kind::knob, eqLimKnob (3, 694)),
        detail ("limLfAttack", "LF-Attack", Kind::knob, eqLimKnob (0, 788)),
        detail ("limRelease", "Release", Kind::knob, eqLimKnob (1, 788)),
        detail ("limDynRelease", "Dyn Rel.", Kind::knob, eqLimKnob (2, 788)),
        detail ("limOutput", "Output", Kind::knob, { 678, 694, 104, kKnobHeight }),
        detail ("limTruePeak", "TRUE PEAK", Kind::segment, { contentLeft, 902, 200, 28 }),
        detail ("limSafeClip", "SAFE CLIP", Kind::toggle, { 470, 902, 110, 28 }),
    };
}
} // namespace

const std::vector<Row>& rows()
{
    // Built once and never changed afterwards, so references to the table and pointers to its rows
    // stay valid until the program ends.
    static const std::vector<Row> table = makeRows();
    return table;
}

// Compares ids exactly, including case. A parameter without a control, such as "preset", gives
// null, so the result needs a check before use.
const Row* find (const juce::String& parameterId)
{
    for (const auto& row : rows())
        if (parameterId == row.parameterId)
            return &row;
    return nullptr;
}

} // namespace editorcontrols
