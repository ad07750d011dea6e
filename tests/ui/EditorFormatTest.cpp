// The fixed-decimal number formats of the painted displays.
#include "ui/editor/EditorFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Tables of input values and expected strings pin down the text that the `editorformat` functions
// produce for levels, gains, shares, ranges and frequencies. Rows sit close to rounding and sign
// thresholds, and several tables add NaN or infinity, which must give a placeholder instead of a
// printed number. The checks are non-fatal, so one wrong row does not hide the rest, and the loops
// append the input value to name the failing row.
constexpr float inf = std::numeric_limits<float>::infinity();
const float notANumber = std::numeric_limits<float>::quiet_NaN();

struct Case
{
    float value;
    const char* text;
};
} // namespace

TEST (EditorFormat, LoudnessFiguresReadMinusInfAtOrBelowMinus100)
{
    // The -inf cut-off is tested before rounding: -99.96 lies above -100, so it prints as "-100.0"
    // and not "-inf". Positive infinity and NaN also read "-inf".
    const Case cases[] = { { -120.0f, "-inf" }, { -100.0f, "-inf" },   { -99.96f, "-100.0" }, { -14.0f, "-14.0" },
                           { 0.0f, "0.0" },     { -0.04f, "-0.0" },    { 3.25f, "3.2" },      { -inf, "-inf" },
                           { inf, "-inf" },     { notANumber, "-inf" } };
    for (const auto& c : cases)
        EXPECT_EQ (editorformat::level (c.value), c.text) << c.value;
}

TEST (EditorFormat, StageCardsShowMagnitudesWithAMinusAbove005)
{
    // The sign and the digits are decided separately. 0.05f rounds up to 0.1 but is not above the
    // threshold, so it has no minus, while 0.06f reads "-0.1 dB".
    const Case cases[] = { { 3.24f, "-3.2 dB" }, { 0.04f, "0.0 dB" }, { 0.05f, "0.1 dB" },   { 0.06f, "-0.1 dB" },
                           { 2.5f, "-2.5 dB" },  { 0.0f, "0.0 dB" },  { 12.0f, "-12.0 dB" }, { notANumber, "- dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (editorformat::stageCardValue (c.value), c.text) << c.value;
}

// Exact binary halves such as 1.25 round to the even digit, as printf does.
TEST (EditorFormat, FixedDecimalsAndSignedGains)
{
    EXPECT_EQ (editorformat::fixed (0.05f, 2), "0.05");
    EXPECT_EQ (editorformat::fixed (0.06f, 2), "0.06");
    EXPECT_EQ (editorformat::fixed (5.0f, 1), "5.0");
    EXPECT_EQ (editorformat::fixed (notANumber, 1), "-");
    EXPECT_EQ (editorformat::fixed (-inf, 2), "-");

    // Negative zero must still get the plus.
    const Case gains[] = { { 0.0f, "+0.0 dB" },  { -0.0f, "+0.0 dB" }, { -1.25f, "-1.2 dB" },
                           { -1.5f, "-1.5 dB" }, { 2.0f, "+2.0 dB" },  { notANumber, "- dB" } };
    for (const auto& c : gains)
        EXPECT_EQ (editorformat::signedGain (c.value), c.text) << c.value;
}

TEST (EditorFormat, SharesRoundHalvesToEven)
{
    // 0.125 is exactly 12.5 % and goes down to the even 12; 0.135 goes up to 14.
    const Case cases[] = { { 0.2f, "20%" },   { 0.55f, "55%" }, { 0.125f, "12%" },
                           { 0.135f, "14%" }, { 0.0f, "0%" },   { 1.0f, "100%" } };
    for (const auto& c : cases)
        EXPECT_EQ (editorformat::sharePercent (c.value), c.text) << c.value;
}

TEST (EditorFormat, RangeHasATenthOfADbFloor)
{
    std::atomic<float> range{ 3.0f };
    EXPECT_FLOAT_EQ (editorformat::effectiveRange (&range), 3.0f);
    EXPECT_EQ (editorformat::rangeText (editorformat::effectiveRange (&range)), "-3.0 / +3.0 dB range");

    // The function takes a pointer to the atomic, so the same call now sees 0.02 and raises it to
    // 0.1.
    range = 0.02f;
    EXPECT_FLOAT_EQ (editorformat::effectiveRange (&range), 0.1f);
    EXPECT_EQ (editorformat::rangeText (editorformat::effectiveRange (&range)), "-0.1 / +0.1 dB range");

    // Without a parameter to read, the range falls back to 3 dB.
    EXPECT_FLOAT_EQ (editorformat::effectiveRange (nullptr), 3.0f);
    // The "-" placeholder follows each fixed sign, hence "--" and "+-".
    EXPECT_EQ (editorformat::rangeText (inf), "-- / +- dB range");
}

TEST (EditorFormat, EqCardGainReadsPlusForBoostsAndMinusForCuts)
{
    // The input sign is kept here, unlike on the stage cards; -0.05f still reads "0.1 dB"
    // unsigned.
    const Case cases[] = { { 2.04f, "+2.0 dB" },  { -2.04f, "-2.0 dB" }, { 0.04f, "0.0 dB" },   { -0.05f, "0.1 dB" },
                           { -0.06f, "-0.1 dB" }, { 12.0f, "+12.0 dB" }, { notANumber, "- dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (editorformat::signedStageGain (c.value), c.text) << c.value;
}

// The band frequency with three figures, the RANGE multiplier applied by the caller; typed texts read back.
TEST (EditorFormat, BandFrequencyWithThreeFiguresAndTypedFrequencies)
{
    // Decimals shrink as the number grows: 99.94 keeps one, 250 none, and 1200 restarts in kHz
    // with two.
    const Case shown[] = { { 20.0f, "20.0 Hz" },    { 25.0f, "25.0 Hz" },     { 99.94f, "99.9 Hz" },
                           { 250.0f, "250 Hz" },    { 999.4f, "999 Hz" },     { 1200.0f, "1.20 kHz" },
                           { 2500.0f, "2.50 kHz" }, { 20000.0f, "20.0 kHz" }, { inf, "- Hz" } };
    for (const auto& c : shown)
        EXPECT_EQ (editorformat::frequency (c.value), c.text) << c.value;

    struct Typed
    {
        const char* text;
        float hz;
    };
    // A bare "k" scales by 1000 just as "kHz" does, and a number without a unit is in Hz.
    const Typed typed[] = { { "2.5 kHz", 2500.0f }, { "2.5k", 2500.0f }, { "2500", 2500.0f }, { "250 Hz", 250.0f } };
    for (const auto& t : typed)
        EXPECT_FLOAT_EQ (editorformat::parseFrequency (t.text), t.hz) << t.text;
}
