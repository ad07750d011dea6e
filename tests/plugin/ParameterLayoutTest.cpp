/*
 * Checks the plug-in's parameters as a host meets them: order, identity, ranges, defaults, and the
 * conversion between value and text in both directions. A hand-written table of expected rows is
 * the reference; the tests walk it beside the processor's live parameter list and beside
 * parameterTable::kRows, matching by position or by id. Values pass between plain units, such as
 * Hz or a choice index, and the host's 0 to 1 travel, so most checks convert through the
 * parameter's range first. The last tests call the range and text helpers directly, without a
 * processor.
 */
#include "dsp/math/DynamicsLaws.h"
#include "plugin/ParameterLayout.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Decides which JUCE parameter class a row must turn out to be, and how strictly its text must
// read back: continuous rows may lose what the display rounds away, the other two may not.
enum class Kind
{
    choice,
    toggle,
    continuous
};

// The value is in plain units, not 0 to 1. For a choice it is the index, so { 3, "Loud Master" }
// means that the fourth entry shows that text.
struct TextSample
{
    float value;
    const char* text;
};

struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    // Choices count as ranges too: min is 0, max the last index and step 1, so the preset row's 0
    // to 12 stands for thirteen entries. Toggles run from 0 to 1 in the same way.
    float min, max, step, defaultValue;
    std::vector<TextSample> texts; // plain value -> text the host shows
    // Rows that leave this out expect an empty label from the parameter, even where the shown text
    // carries a unit, as deqAutoRelease does with "4.0 s".
    const char* label = "";
};

// The whole parameter set as the host must see it, in creation order.
const std::vector<Row>& expectedRows()
{
    // clang-format off
    static const std::vector<Row> rows = {
        { "preset", "Preset", Kind::choice, 0, 12, 1, 0, { { 0, "Default" }, { 3, "Loud Master" }, { 12, "Custom" } } },
        { "deqOn", "Dynamic EQ On", Kind::toggle, 0, 1, 1, 1, {} },
        { "deqFreq", "DEQ Frequency", Kind::continuous, 200, 2000, 1, 250, { { 250, "250 Hz" }, { 632, "632 Hz" } }, "Hz" },
        { "deqRange", "DEQ Range", Kind::choice, 0, 2, 1, 2, { { 0, "x0.1" }, { 1, "x1" }, { 2, "x10" } } },
        { "deqQ", "DEQ Q", Kind::continuous, 0.4f, 8, 0.01f, 1.2f, { { 1.2f, "1.20" } } },
        { "deqGain", "DEQ Gain Change", Kind::continuous, -12, 12, 0.1f, 0, { { -1.5f, "-1.5 dB" } }, "dB" },
        { "deqMode", "DEQ Mode", Kind::choice, 0, 3, 1, 0, { { 0, "ABOVE" }, { 1, "BELOW" }, { 2, "THRU" }, { 3, "MAN" } } },
        { "deqTune", "DEQ Tune", Kind::toggle, 0, 1, 1, 0, {} },
        { "deqPost", "DEQ Post Filter", Kind::toggle, 0, 1, 1, 0, {} },
        { "deqCrest", "DEQ Crest", Kind::choice, 0, 5, 1, 3, { { 0, "1 PK" }, { 3, "4" }, { 4, "5 RMS" }, { 5, "AUTO" } } },
        { "deqThreshold", "DEQ Threshold", Kind::continuous, -30, 20, 0.1f, -18, { { -18, "-18.0 dB" } }, "dB" },
        { "deqKnee", "DEQ Knee", Kind::continuous, 0, 12, 0.1f, 0, { { 0, "0.0 dB" } }, "dB" },
        { "deqAttack", "DEQ Attack", Kind::continuous, 0.2f, 20, 0.01f, 5, { { 5, "5.00 ms" } }, "ms" },
        { "deqRelease", "DEQ Static Release", Kind::continuous, 50, 3000, 1, 400, { { 400, "400 ms" } }, "ms" },
        { "deqAutoRelease", "DEQ Auto Release", Kind::continuous, 0, 15, 0.1f, 0, { { 0, "OFF" }, { 0.1f, "0.1 s" }, { 4, "4.0 s" } } },
        { "deqDbMax", "DEQ dB-Max", Kind::continuous, 2, 15, 0.1f, 8, { { 8, "8.0 dB" } }, "dB" },
        { "compOn", "Compressor On", Kind::toggle, 0, 1, 1, 1, {} },
        { "compThreshold", "Comp Threshold", Kind::continuous, -24, 18, 0.1f, -18, { { -18, "-18.0 dB" } }, "dB" },
        { "compRatio", "Comp Ratio", Kind::continuous, 1, 20, 0.01f, 1.5f, { { 1.5f, "1.50 :1" } }, ":1" },
        { "compKnee", "Comp Knee", Kind::continuous, 0, 12, 0.1f, 6, { { 6, "6.0 dB" } }, "dB" },
        { "compCrest", "Comp Crest", Kind::choice, 0, 5, 1, 2, { { 0, "1 PK" }, { 2, "3" }, { 5, "6 RMS" } } },
        { "compAttack", "Comp Attack", Kind::continuous, 0.05f, 30, 0.01f, 12, { { 12, "12.00 ms" } }, "ms" },
        { "compRelease", "Comp Release", Kind::continuous, 50, 2000, 1, 400, { { 400, "400 ms" } }, "ms" },
        { "compLtInt", "Comp LT-INT", Kind::continuous, 0, 100, 0.5f, 20, { { 20, "20 %" }, { 20.5f, "20.5 %" } }, "%" },
        { "compEnv", "Comp ENV", Kind::continuous, 0, 100, 0.5f, 30, { { 30, "30 %" } }, "%" },
        { "compScHpf", "Comp Sidechain HPF", Kind::choice, 0, 3, 1, 2, { { 0, "OFF" }, { 2, "90 Hz" }, { 3, "120 Hz" } } },
        { "compFill", "Comp FILL", Kind::continuous, -31, -4, 0.5f, -18, { { -31, "OFF" }, { -30.5f, "OFF" }, { -30, "-30.0 dB" } } },
        { "compAutogain", "Comp Autogain", Kind::toggle, 0, 1, 1, 1, {} },
        { "compGain", "Comp Gain", Kind::continuous, -20, 20, 0.1f, 0, { { 0, "0.0 dB" } }, "dB" },
        { "compStereoLink", "Comp Stereo Link", Kind::continuous, 0, 100, 1, 100, { { 100, "100 %" } }, "%" },
        { "limOn", "Limiter On", Kind::toggle, 0, 1, 1, 1, {} },
        { "limThreshold", "Lim Threshold", Kind::continuous, -12, 6, 0.1f, 0, { { 0, "0.0 dB" } }, "dB" },
        { "limVernier", "Lim Vernier", Kind::continuous, -2, 2, 0.05f, 0, { { 0.05f, "0.05 dB" } }, "dB" },
        { "limCeiling", "Lim Ceiling", Kind::continuous, -3, -0.1f, 0.01f, -1, { { -1, "-1.00 dBFS" } }, "dBFS" },
        { "limAttack", "Lim Static Attack", Kind::continuous, 0.02f, 7, 0.01f, 0.3f, { { 0.3f, "0.30 ms" } }, "ms" },
        { "limLfAttack", "Lim LF-Attack", Kind::continuous, 0, 100, 0.5f, 20, { { 20, "20 %" } }, "%" },
        { "limRelease", "Lim Static Release", Kind::continuous, 50, 3000, 1, 150, { { 150, "150 ms" } }, "ms" },
        { "limDynRelease", "Lim Dynamic Release", Kind::continuous, 0, 100, 0.5f, 25, { { 25, "25 %" } }, "%" },
        { "limOutput", "Lim Output", Kind::continuous, -10, 10, 0.1f, 0, { { 0, "0.0 dB" } }, "dB" },
        { "limTruePeak", "Lim True Peak", Kind::choice, 0, 2, 1, 1, { { 0, "OFF" }, { 1, "2x" }, { 2, "4x" } } },
        { "limSafeClip", "Lim Safety Clip", Kind::toggle, 0, 1, 1, 1, {} },
        { "alOn", "Auto Level On", Kind::toggle, 0, 1, 1, 0, {} },
        { "alTarget", "Auto Level Target", Kind::continuous, -20, -8, 0.1f, -14, { { -14, "-14.0 LUFS" } }, "LUFS" },
        { "alRange", "Auto Level Range", Kind::continuous, 0, 6, 0.1f, 3, { { 3, "3.0 dB" } }, "dB" },
        { "deClip", "De-Clipper", Kind::toggle, 0, 1, 1, 0, {} },
        { "bypass", "Bypass", Kind::toggle, 0, 1, 1, 0, {} },
        { "deltaListen", "Delta Listen", Kind::toggle, 0, 1, 1, 0, {} },
        { "autoHandoff", "Auto-Handoff Trio", Kind::toggle, 0, 1, 1, 0, {} },
        { "levelMatch", "Level Match", Kind::toggle, 0, 1, 1, 0, {} },
    };
    // clang-format on
    return rows;
}

// GoogleTest builds a new fixture for each test, so each starts from a processor at its defaults,
// and values set by one test, such as the knee sweep, cannot reach another.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    VelmoraCorvaneProcessor processor;

    // Looks a parameter up by id, not by position. The reference points into the fixture's
    // processor and is good only as long as that lives.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};
} // namespace

// Positions matter here: row i is held against the processor's parameter i, so a parameter
// inserted, removed or moved in the layout must be matched in expectedRows() at the same place.
TEST_F (ParameterLayoutTest, hostSeesAllRowsInOrderWithNamesKindsRangesAndDefaults)
{
    const auto& params = processor.getParameters();
    const auto& rows = expectedRows();
    // Both sizes are asserted before the loop, because it indexes the two lists with the same
    // counter and would run past the end of the shorter one.
    ASSERT_EQ (params.size(), kNumParameters);
    ASSERT_EQ (rows.size(), (size_t) kNumParameters);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        // The processor hands out its parameters as a base type with no id or plain range; the
        // cast gives access to both, and a parameter of another type ends the test here.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        // The 100 is the longest text the host would accept, well above any name in the table, so
        // names are compared whole.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getLabel(), row.label);

        switch (row.kind)
        {
        case Kind::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
        case Kind::toggle: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
        case Kind::continuous: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr); break;
        }

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.min);
        EXPECT_FLOAT_EQ (range.end, row.max);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        // JUCE keeps the default as a 0 to 1 position, so it is turned back into plain units
        // first. That trip costs some float rounding, hence the tolerance; the exact value is
        // checked on the table itself in the next test.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-4f);
        // The raw value is already in plain units, so it needs no conversion. It must agree with
        // the default before anything has set the parameter.
        EXPECT_NEAR (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue, 1e-4f);

        // Text is asked for by 0 to 1 position. For the preset sample 3 on the range 0 to 12 that
        // is 0.25, which must come back as "Loud Master".
        for (const auto& sample : row.texts)
            EXPECT_EQ (p->getText (range.convertTo0to1 (sample.value), 100), juce::String (sample.text))
                << sample.value;
    }
}

// A row's default comes from EngineSettings{} through its field and conversion; the host must still see the
// defaults above to the bit (a percent fraction times 100 in float lands a hair off), or saved projects would
// restore elsewhere.
TEST (ParameterTableDefaults, everyRowsDefaultIsTheHostDefaultBitForBit)
{
    // Comparing the bits is stricter than comparing floats, which takes 0.0 and -0.0 as equal. The
    // memcpy reads the bits without breaking the aliasing rules.
    const auto bitsOf = [] (float value)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    };

    const auto& rows = expectedRows();
    ASSERT_EQ (rows.size(), std::size (parameterTable::kRows));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = parameterTable::kRows[i];
        // Stops at the first id out of step, since from there on each default would be compared
        // with that of another parameter.
        ASSERT_STREQ (row.id, rows[i].id);
        EXPECT_EQ (bitsOf (row.defaultValue), bitsOf (rows[i].defaultValue))
            << row.id << " defaults to " << juce::String (row.defaultValue, 9) << ", not " << rows[i].defaultValue;
    }
}

// What a host does when a user types a value: the parameter's own text for a value, read back through the
// parameter's text-to-value. For every parameter, its text samples above, both ends, the default and a value a
// third along the travel land back on the value shown: within half the last displayed digit, with the same text,
// and on the bottom of the range for an "OFF".
TEST_F (ParameterLayoutTest, shownTextReadsBackAsTheValueItShows)
{
    for (const auto& row : expectedRows())
    {
        auto& p = parameter (row.id);
        const auto& range = p.getNormalisableRange();
        const int decimals = parameterTable::kRows[parameterTable::indexOf (row.id)].decimals;
        // Half of the last displayed digit: 0.05 for one decimal, 0.005 for two. Choices and
        // toggles get 0, as their text names one exact index.
        const float precision = row.kind == Kind::continuous ? 0.5f * std::pow (10.0f, float (-decimals)) : 0.0f;

        // A third of the travel can fall between two steps, where no parameter value may rest, so
        // it is snapped first: on a linear 0 to 100 range with step 1, 33.3 becomes 33.
        std::vector<float> values{ row.min, row.max, row.defaultValue,
                                   range.snapToLegalValue (range.convertFrom0to1 (1.0f / 3.0f)) };
        for (const auto& sample : row.texts)
            values.push_back (sample.value);
        for (const float value : values)
        {
            const auto text = p.getText (range.convertTo0to1 (value), 100);
            SCOPED_TRACE (testing::Message() << row.id << " " << value << " shown as \"" << text << "\"");
            // The parameter returns a 0 to 1 position for a text, so the result is converted to
            // plain units before it is compared.
            const float readBack = range.convertFrom0to1 (p.getValueForText (text));
            EXPECT_EQ (p.getText (range.convertTo0to1 (readBack), 100), text);
            // Several values can share a continuous "OFF": compFill shows it at -30.5 as well as
            // at -31, and both must read back as -31. An "OFF" that is a choice entry goes to the
            // other branch, where it must give its own index. The relative margin there covers
            // float rounding on large values, adding 0.3 at 3000.
            if (text == "OFF" && row.kind == Kind::continuous)
                EXPECT_EQ (readBack, row.min);
            else
                EXPECT_NEAR (readBack, value, precision + 1e-4f * std::abs (value));
        }
    }
}

// Texts as a user types them, in other cases and spacings than shown.
TEST_F (ParameterLayoutTest, typedTextsSetTheValueTheyName)
{
    // Expected values are in plain units, so "4x" for limTruePeak gives its index 2, not 4, and
    // "Off" for a toggle gives 0.
    const struct
    {
        const char* id;
        const char* typed;
        float expected;
    } cases[] = {
        { "compFill", "off", -31.0f },        { "compFill", " OFF ", -31.0f },     { "compFill", "-12", -12.0f },
        { "deqAutoRelease", "Off", 0.0f },    { "deqAutoRelease", "2.5 s", 2.5f }, { "compRatio", "4:1", 4.0f },
        { "limCeiling", "-0.3 dBFS", -0.3f }, { "compScHpf", "OFF", 0.0f },        { "limTruePeak", "4x", 2.0f },
        { "limSafeClip", "Off", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.typed)), c.expected, 1e-4f)
            << c.id << " \"" << c.typed << "\"";
    }
}

// The centre is where the control stands at half travel, not its default: deqFreq has 632 there
// but starts at 250. Without a skew, half travel on 200 to 2000 would be 1100.
TEST_F (ParameterLayoutTest, centreMappedParametersPutTheirCentreAtHalfTravel)
{
    const struct
    {
        const char* id;
        float centre;
    } cases[] = { { "deqFreq", 632 },     { "deqQ", 1.6f },      { "deqAttack", 3 },
                  { "deqRelease", 400 },  { "compRatio", 2.5f }, { "compAttack", 3 },
                  { "compRelease", 350 }, { "limAttack", 0.7f }, { "limRelease", 400 } };

    for (const auto& c : cases)
        EXPECT_NEAR (parameter (c.id).getNormalisableRange().convertTo0to1 (c.centre), 0.5f, 1e-4f) << c.id;
}

// Each case asks for a value above the top of its range. The parameter's own conversion must limit
// it on the way to 0 to 1, so a ceiling of 0 dBFS comes back as -0.1.
TEST_F (ParameterLayoutTest, valuesAreClampedToTheirRanges)
{
    const struct
    {
        const char* id;
        float tooHigh, expected;
    } cases[] = { { "limCeiling", 0.0f, -0.1f }, { "alTarget", -2.0f, -8.0f } };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.convertTo0to1 (c.tooHigh)), c.expected, 1e-5f) << c.id;
    }
}

// The engine takes a knee under DynamicsLaws::kHardKneeBelowDb as hard, in the compressor and the dynamic EQ alike.
// That one cut-off serves both because no knee the controls can hold lies near it: every one is 0 or a whole step
// of 0.1 dB, whatever value a host sends.
TEST_F (ParameterLayoutTest, everyKneeTheControlsHoldIsHardOrWiderThanTheHardKneeCutOff)
{
    for (const char* id : { "compKnee", "deqKnee" })
    {
        auto& p = parameter (id);
        // This value follows the parameter, so one pointer serves the whole sweep and each load
        // gives the knee after the range has snapped it.
        const auto* knee = processor.parameters.getRawParameterValue (id);
        // Starts far above any possible knee, so the first soft one replaces it. If the sweep
        // found none, it would stay and fail the check against 0.1.
        float narrowestSoft = 1.0e9f;
        // 100001 positions with both ends included, on average 0.00012 dB apart over the 12 dB
        // range. That is far finer than the 0.1 dB step, so no step is skipped.
        for (int i = 0; i <= 100000; ++i)
        {
            p.setValueNotifyingHost (float (i) / 100000.0f);
            const float dB = knee->load();
            // Zero is the hard knee itself. Counted in, it would always be the minimum and hide
            // the narrowest soft one.
            if (dB != 0.0f)
                narrowestSoft = std::min (narrowestSoft, dB);
        }
        EXPECT_NEAR (narrowestSoft, 0.1f, 1e-5f) << id;
        // Should the cut-off be raised to 0.1 dB or the knee step be made finer than the cut-off,
        // this fails: a knee the user set as soft would then be treated as hard.
        EXPECT_GT (narrowestSoft, DynamicsLaws::kHardKneeBelowDb) << id;
    }
}

// The parameter's value is an index into this list, so the order counts as much as the names. The
// row table samples only entries 0, 3 and 12; this covers all thirteen.
TEST_F (ParameterLayoutTest, presetChoicesAreTheTwelveFactoryNamesThenCustom)
{
    auto* preset = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("preset"));
    ASSERT_NE (preset, nullptr);
    const juce::StringArray expected{ "Default",   "Mastering Glue", "Transparent Peak", "Loud Master",
                                      "Bass Safe", "Dense Bus",      "Mastering Silk",   "Acoustic",
                                      "Classical", "Vocal",          "Brickwall Clear",  "Immersive Bus",
                                      "Custom" };
    EXPECT_EQ (preset->choices, expected);
}

TEST (RangeWithCentre, setsSkewSoTheCentreMapsToHalf)
{
    // 632 lies at (632 - 200) / 1800 = 0.24 of the span. JUCE raises that share to the power of
    // the skew, so a skew of about 0.486 is needed to bring it to 0.5.
    const auto range = rangeWithCentre (200.0f, 2000.0f, 632.0f, 1.0f);
    EXPECT_FLOAT_EQ (range.interval, 1.0f);
    // A symmetric skew would bend the travel about the middle of the range and leave 1100 at half,
    // whatever the skew factor.
    EXPECT_FALSE (range.symmetricSkew);
    EXPECT_NEAR (range.convertTo0to1 (632.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 200.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 2000.0f);
}

TEST (FormatWithUnit, writesDecimalsThenASpaceAndTheUnit)
{
    // The less obvious cases: "%" shows 20.5 with its half although 0 decimals are asked for, an
    // empty unit leaves no trailing space, and -0.04 at one decimal keeps its sign as "-0.0 dB".
    const struct
    {
        const char* unit;
        int decimals;
        float value;
        const char* expected;
    } cases[] = {
        { "Hz", 0, 250.0f, "250 Hz" }, { "%", 0, 20.5f, "20.5 %" },    { "", 2, 1.2f, "1.20" },
        { ":1", 2, 1.5f, "1.50 :1" },  { "dB", 1, -0.04f, "-0.0 dB" }, { "dBFS", 2, -0.1f, "-0.10 dBFS" },
    };

    // formatWithUnit returns a function of the value and a maximum length. The 3 is shorter than
    // each expected text, which shows that the length does not cut the result.
    for (const auto& c : cases)
        EXPECT_EQ (formatWithUnit (c.unit, c.decimals) (c.value, 3), juce::String (c.expected)) << c.expected;
}
