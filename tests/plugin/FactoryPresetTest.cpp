/*
 * Checks the preset table against the processor's parameters, and the timer tick that keeps
 * "preset" in step with them. The first group of tests applies rows directly with
 * applyFactoryPreset and reads the parameters back. The second writes "preset" and calls
 * timerCallback by hand, since the row is written on the tick and not when the parameter changes.
 * That tick compares "preset" with lastPresetIndex: a new index has its row written, while an
 * unchanged index whose controls have moved away turns to Custom. Every test builds its own
 * processors, so the tests need no order among themselves.
 */
#include "StateTestSupport.h"

#include "plugin/FactoryPresets.h"

#include <gtest/gtest.h>

#include <functional>

using namespace statetest;

namespace
{
// The choice after the last preset row. It has no row of its own, so choosing it writes no other
// parameter.
constexpr int kCustom = 12;

// What each of the 44 parameters must read after a row is applied, written out independently of the
// preset code: switches as 0/1, crest positions as choice indices, fractions as percent, the filter as a choice.
float switchValue (bool on)
{
    return on ? 1.0f : 0.0f;
}

// Any cutoff without a choice of its own, 0 Hz included, reads as choice 0.
float filterChoice (int hz)
{
    switch (hz)
    {
    case 60: return 1.0f;
    case 90: return 2.0f;
    case 120: return 3.0f;
    default: return 0.0f;
    }
}

// Rows count crest positions from one and the choice counts from zero, so a deqCrest of 4 must
// read 3. A compLtInt of 0.6 must read 60.
const std::pair<const char*, std::function<float (const FactoryPreset&)>> kExpected[] = {
    { "deClip", [] (const FactoryPreset& r) { return switchValue (r.deClip); } },
    { "deqOn", [] (const FactoryPreset& r) { return switchValue (r.deqOn); } },
    { "deqFreq", [] (const FactoryPreset& r) { return r.deqFreq; } },
    { "deqRange", [] (const FactoryPreset& r) { return (float) r.deqRange; } },
    { "deqQ", [] (const FactoryPreset& r) { return r.deqQ; } },
    { "deqGain", [] (const FactoryPreset& r) { return r.deqGain; } },
    { "deqMode", [] (const FactoryPreset& r) { return (float) r.deqMode; } },
    { "deqTune", [] (const FactoryPreset& r) { return switchValue (r.deqTune); } },
    { "deqPost", [] (const FactoryPreset& r) { return switchValue (r.deqPost); } },
    { "deqCrest", [] (const FactoryPreset& r) { return (float) r.deqCrest - 1.0f; } },
    { "deqThreshold", [] (const FactoryPreset& r) { return r.deqThreshold; } },
    { "deqKnee", [] (const FactoryPreset& r) { return r.deqKnee; } },
    { "deqAttack", [] (const FactoryPreset& r) { return r.deqAttack; } },
    { "deqRelease", [] (const FactoryPreset& r) { return r.deqRelease; } },
    { "deqAutoRelease", [] (const FactoryPreset& r) { return r.deqAutoRelease; } },
    { "deqDbMax", [] (const FactoryPreset& r) { return r.deqDbMax; } },
    { "alOn", [] (const FactoryPreset& r) { return switchValue (r.alOn); } },
    { "alTarget", [] (const FactoryPreset& r) { return r.alTarget; } },
    { "alRange", [] (const FactoryPreset& r) { return r.alRange; } },
    { "compOn", [] (const FactoryPreset& r) { return switchValue (r.compOn); } },
    { "compThreshold", [] (const FactoryPreset& r) { return r.compThreshold; } },
    { "compRatio", [] (const FactoryPreset& r) { return r.compRatio; } },
    { "compKnee", [] (const FactoryPreset& r) { return r.compKnee; } },
    { "compCrest", [] (const FactoryPreset& r) { return (float) r.compCrest - 1.0f; } },
    { "compAttack", [] (const FactoryPreset& r) { return r.compAttack; } },
    { "compRelease", [] (const FactoryPreset& r) { return r.compRelease; } },
    { "compLtInt", [] (const FactoryPreset& r) { return r.compLtInt * 100.0f; } },
    { "compEnv", [] (const FactoryPreset& r) { return r.compEnv * 100.0f; } },
    { "compScHpf", [] (const FactoryPreset& r) { return filterChoice (r.compScHpfHz); } },
    { "compFill", [] (const FactoryPreset& r) { return r.compFill; } },
    { "compAutogain", [] (const FactoryPreset& r) { return switchValue (r.compAutogain); } },
    { "compGain", [] (const FactoryPreset& r) { return r.compGain; } },
    { "compStereoLink", [] (const FactoryPreset& r) { return r.compStereoLink * 100.0f; } },
    { "limOn", [] (const FactoryPreset& r) { return switchValue (r.limOn); } },
    { "limThreshold", [] (const FactoryPreset& r) { return r.limThreshold; } },
    { "limVernier", [] (const FactoryPreset& r) { return r.limVernier; } },
    { "limCeiling", [] (const FactoryPreset& r) { return r.limCeiling; } },
    { "limAttack", [] (const FactoryPreset& r) { return r.limAttack; } },
    { "limLfAttack", [] (const FactoryPreset& r) { return r.limLfAttack * 100.0f; } },
    { "limRelease", [] (const FactoryPreset& r) { return r.limRelease; } },
    { "limDynRelease", [] (const FactoryPreset& r) { return r.limDynRelease * 100.0f; } },
    { "limOutput", [] (const FactoryPreset& r) { return r.limOutput; } },
    { "limTruePeak", [] (const FactoryPreset& r) { return (float) r.limTruePeak; } },
    { "limSafeClip", [] (const FactoryPreset& r) { return switchValue (r.limSafeClip); } },
};

// Both steps are needed: until the tick runs, the new index is only stored in "preset" and the
// other parameters keep their values.
void choosePreset (VelmoraCorvaneProcessor& p, int index)
{
    p.setParameterPlainValue ("preset", (float) index);
    p.timerCallback();
}

int presetOf (VelmoraCorvaneProcessor& p)
{
    return (int) plain (p, "preset");
}
} // namespace

TEST (FactoryPresets, namesAreTheChoicesOfPreset)
{
    VelmoraCorvaneProcessor p;
    auto* preset = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter ("preset"));
    // Stops the test here, because the lines below dereference the pointer.
    ASSERT_NE (preset, nullptr);
    ASSERT_EQ (preset->choices.size(), kNumFactoryPresets + 1);
    for (int i = 0; i < kNumFactoryPresets; ++i)
        EXPECT_EQ (preset->choices[i], factoryPreset (i).name);
    EXPECT_EQ (preset->choices[kCustom], "Custom");

    EXPECT_STREQ (factoryPreset (3).name, "Loud Master");
    // An index outside the table, on either side, falls back to row 0.
    EXPECT_STREQ (factoryPreset (-1).name, "Default");
    EXPECT_STREQ (factoryPreset (12).name, "Default");
    // The lookup ignores case but wants the whole name, so the prefix "Loud" finds nothing and
    // gives -1.
    EXPECT_EQ (findFactoryPreset ("loud MASTER"), 3);
    EXPECT_EQ (findFactoryPreset ("Loud"), -1);
}

TEST (FactoryPresets, everyRowAppliedGivesItsValuesAndMatches)
{
    // Ties the expectations to the preset code by count: a value added to a preset without a line
    // in kExpected stops the test before any row is compared.
    ASSERT_EQ (std::size (kExpected), presetParameterValues (factoryPreset (0)).size());

    VelmoraCorvaneProcessor p;
    // Rows in an order where every row follows a different one, so every value is really written.
    for (int index : { 3, 0, 11, 1, 8, 2, 10, 4, 9, 5, 7, 6, 0 })
    {
        SCOPED_TRACE (factoryPreset (index).name);
        // Applies the row without touching "preset" and without a tick, so only the writing of the
        // row is under test.
        p.applyFactoryPreset (index);
        EXPECT_FALSE (p.applyingPreset.load());

        for (const auto& [id, expected] : kExpected)
        {
            const float want = expected (factoryPreset (index));
            // The tolerance is relative above a magnitude of 1 and absolute below it: 0.032 for a
            // frequency of 320, but 0.0001 for a ceiling of -0.3.
            EXPECT_NEAR (plain (p, id), want, 1.0e-4f * std::max (1.0f, std::abs (want))) << id;
        }
        EXPECT_TRUE (p.matchesFactoryPreset (index));
    }
}

TEST (FactoryPresets, loudMasterAsListedAndRowZeroIsTheDefaults)
{
    VelmoraCorvaneProcessor p;
    EXPECT_TRUE (p.matchesFactoryPreset (0));
    {
        ChangeCounter counter (p);
        p.applyFactoryPreset (0);
        // Row 0 equals the values of a fresh instance, and writing a value a parameter already
        // holds must not count as a change.
        EXPECT_EQ (counter.changes, 0);
    }

    p.applyFactoryPreset (3);
    EXPECT_FLOAT_EQ (plain (p, "deqFreq"), 320.0f);
    EXPECT_FLOAT_EQ (plain (p, "compRatio"), 2.5f);
    EXPECT_EQ (p.parameters.getParameter ("compScHpf")->getCurrentValueAsText(), "120 Hz");
    EXPECT_FLOAT_EQ (plain (p, "limCeiling"), -0.3f);
    EXPECT_FLOAT_EQ (plain (p, "compLtInt"), 60.0f);
    EXPECT_FALSE (p.matchesFactoryPreset (0));

    // Past the table: nothing to apply, nothing to compare.
    ChangeCounter counter (p);
    p.applyFactoryPreset (12);
    EXPECT_EQ (counter.changes, 0);
    // The processor still holds row 3 here, so true shows that 12 is not compared with row 0,
    // although factoryPreset (12) falls back to that row.
    EXPECT_TRUE (p.matchesFactoryPreset (12));
}

TEST (FactoryPresets, setParameterPlainValueClampsAndSnaps)
{
    VelmoraCorvaneProcessor p;
    p.setParameterPlainValue ("compThreshold", 99.0f);
    EXPECT_FLOAT_EQ (plain (p, "compThreshold"), 18.0f);
    p.setParameterPlainValue ("compThreshold", -99.0f);
    EXPECT_FLOAT_EQ (plain (p, "compThreshold"), -24.0f);
    // The frequency moves in whole steps, so 321.4 lands on 321.
    p.setParameterPlainValue ("deqFreq", 321.4f);
    EXPECT_FLOAT_EQ (plain (p, "deqFreq"), 321.0f);

    ChangeCounter counter (p);
    // An unknown id is ignored, and 321 is what "deqFreq" already holds, so neither call may
    // notify.
    p.setParameterPlainValue ("noSuchParameter", 1.0f);
    p.setParameterPlainValue ("deqFreq", 321.0f);
    EXPECT_EQ (counter.changes, 0);
}

TEST (PresetWatcher, freshInstanceStaysDefault)
{
    VelmoraCorvaneProcessor p;
    ChangeCounter counter (p);
    for (int i = 0; i < 3; ++i)
        p.timerCallback();
    EXPECT_EQ (presetOf (p), 0);
    EXPECT_EQ (counter.changes, 0);
}

TEST (PresetWatcher, choosingAPresetWritesItsRowAndLeavesTheSwitchesAlone)
{
    VelmoraCorvaneProcessor p;
    // These four switches are not among the values a preset writes. They are set to 1 first so
    // that a row resetting them would show.
    for (const char* id : { "bypass", "deltaListen", "autoHandoff", "levelMatch" })
        p.setParameterPlainValue (id, 1.0f);

    choosePreset (p, 3);

    EXPECT_EQ (presetOf (p), 3);
    EXPECT_TRUE (p.matchesFactoryPreset (3));
    for (const char* id : { "bypass", "deltaListen", "autoHandoff", "levelMatch" })
        EXPECT_FLOAT_EQ (plain (p, id), 1.0f) << id;

    // A further tick with nothing touched must find the written values still matching, or the
    // choice would drop to Custom by itself.
    p.timerCallback();
    EXPECT_EQ (presetOf (p), 3);
}

TEST (PresetWatcher, aComparedControlLeavingItsToleranceTurnsCustom)
{
    VelmoraCorvaneProcessor p;
    choosePreset (p, 3); // compThreshold -22

    // A move of 0.1 from the row's -22 is still within tolerance, while the 0.2 of the next step
    // is outside it.
    p.setParameterPlainValue ("compThreshold", -21.9f);
    p.timerCallback();
    EXPECT_EQ (presetOf (p), 3);

    p.setParameterPlainValue ("compThreshold", -21.8f);
    p.timerCallback();
    EXPECT_EQ (presetOf (p), kCustom);
    // The tick also records an index it wrote itself, and the edit that caused the change to
    // Custom is kept.
    EXPECT_EQ (p.lastPresetIndex, kCustom);
    EXPECT_FLOAT_EQ (plain (p, "compThreshold"), -21.8f);
}

TEST (PresetWatcher, controlsOutsideTheComparisonKeepThePreset)
{
    // The first five are written by a preset but left out of the comparison. The last two are not
    // written by a preset at all.
    const struct
    {
        const char* id;
        float value;
    } cases[] = { { "deqTune", 1.0f }, { "deqPost", 1.0f }, { "alOn", 1.0f },      { "alTarget", -9.0f },
                  { "alRange", 6.0f }, { "bypass", 1.0f },  { "levelMatch", 1.0f } };

    for (const auto& c : cases)
    {
        VelmoraCorvaneProcessor p;
        choosePreset (p, 5);
        p.setParameterPlainValue (c.id, c.value);
        p.timerCallback();
        EXPECT_EQ (presetOf (p), 5) << c.id;
    }
}

TEST (PresetWatcher, choosingTheSamePresetAgainRewritesItsRow)
{
    VelmoraCorvaneProcessor p;
    choosePreset (p, 3);
    p.setParameterPlainValue ("compThreshold", -10.0f);
    p.setParameterPlainValue ("deqTune", 1.0f);
    // This tick moves "preset" to Custom, which makes the second choice of 3 a new index. Without
    // it the index would still equal lastPresetIndex, and the tick would turn to Custom instead of
    // writing the row.
    p.timerCallback();
    ASSERT_EQ (presetOf (p), kCustom);

    choosePreset (p, 3);
    EXPECT_FLOAT_EQ (plain (p, "compThreshold"), -22.0f);
    // "deqTune" cannot turn the preset to Custom, yet it is reset, because choosing a preset
    // writes the whole row and not just the compared controls.
    EXPECT_FLOAT_EQ (plain (p, "deqTune"), 0.0f);
    EXPECT_EQ (presetOf (p), 3);
}

TEST (PresetWatcher, hostAutomationOfPreset)
{
    VelmoraCorvaneProcessor p;
    choosePreset (p, 1);
    choosePreset (p, 3);
    EXPECT_TRUE (p.matchesFactoryPreset (3));
    EXPECT_FLOAT_EQ (plain (p, "deqFreq"), 320.0f);

    const auto before = normalisedValues (p);
    ChangeCounter counter (p);
    choosePreset (p, kCustom);
    p.timerCallback();
    EXPECT_EQ (counter.changes, 1); // "preset" itself
    auto after = normalisedValues (p);
    // Element 0 is "preset", the one value meant to differ, so it is masked before the exact
    // comparison of the rest.
    after[0] = before[0];
    EXPECT_EQ (after, before);
}

TEST (PresetWatcher, skipsTicksWhileAPresetIsBeingWritten)
{
    VelmoraCorvaneProcessor p;
    p.setParameterPlainValue ("preset", 3.0f);
    // Raised by hand to stand for a tick that arrives in the middle of a write. That tick must
    // leave lastPresetIndex alone, so that the pending choice of 3 is still seen as new by the
    // next one.
    p.applyingPreset = true;
    p.timerCallback();
    EXPECT_EQ (p.lastPresetIndex, 0);
    p.applyingPreset = false;
    p.timerCallback();
    EXPECT_EQ (p.lastPresetIndex, 3);
}

TEST (PresetWatcher, openingAProjectNeverReappliesItsPreset)
{
    VelmoraCorvaneProcessor saved;
    choosePreset (saved, 8); // "Classical"
    const auto untouched = save (saved);
    saved.setParameterPlainValue ("limCeiling", -2.0f);
    const auto edited = save (saved); // saved before the watcher saw the edit

    {
        VelmoraCorvaneProcessor p;
        restore (p, untouched);
        // Restoring sets lastPresetIndex to the saved index, so the next tick sees no new choice
        // and does not write the row over the project's values.
        EXPECT_EQ (p.lastPresetIndex, 8);
        ChangeCounter counter (p);
        p.timerCallback();
        EXPECT_EQ (counter.changes, 0);
        EXPECT_EQ (presetOf (p), 8);
    }
    {
        VelmoraCorvaneProcessor p;
        restore (p, edited);
        p.timerCallback();
        // The saved index is still 8 but the ceiling no longer fits its row, so the tick turns to
        // Custom and keeps the -2.0.
        EXPECT_EQ (presetOf (p), kCustom);
        EXPECT_FLOAT_EQ (plain (p, "limCeiling"), -2.0f);
    }
}

TEST (PresetWatcher, anAbSwitchToAnotherPresetWritesThatRow)
{
    VelmoraCorvaneProcessor p;
    choosePreset (p, 2);
    p.abSlots.selectSlot (p.parameters, 1);
    choosePreset (p, 9);
    p.abSlots.selectSlot (p.parameters, 0);
    EXPECT_EQ (presetOf (p), 2);

    // lastPresetIndex is still 9 from the other slot, so the 2 brought back by the switch counts
    // as a new choice and row 2 is written.
    p.timerCallback();
    EXPECT_TRUE (p.matchesFactoryPreset (2));
    EXPECT_EQ (presetOf (p), 2);
}
