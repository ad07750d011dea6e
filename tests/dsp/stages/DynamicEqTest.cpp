#include "dsp/StageSettings.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
constexpr double kFs = 48000.0;
using dsptest::kPi;
using dsptest::noise;

// 1 kHz band, fastest detector, threshold -20 dB, no knee, no auto release.
DynamicEq::Settings plainSettings()
{
    DynamicEq::Settings s;
    s.on = true;
    s.frequencyHz = 1000.0f;
    s.range = 1;
    s.q = 1.0f;
    s.gainDb = 0.0f;
    s.mode = DynamicEq::above;
    s.tune = false;
    s.post = false;
    s.detectorPosition = 1;
    s.threshold = -20.0f;
    s.knee = 0.0f;
    s.attackMs = 0.2f;
    s.releaseMs = 20.0f;
    s.autoReleaseSeconds = 0.0f;
    s.dbMax = 15.0f;
    return s;
}

DynamicEq makeEq (const DynamicEq::Settings& s, double fs = kFs)
{
    DynamicEq eq;
    eq.prepare (fs);
    eq.configure (s);
    return eq;
}

void runDc (DynamicEq& eq, float level, double seconds)
{
    dsptest::feedConstant (eq, level, level, int (seconds * kFs));
}

// Gain in dB of the stage for a steady sine, measured by projecting the output onto the input frequency
// over a whole number of cycles after the band and the gain have settled.
double sineGainDb (DynamicEq& eq, double hz)
{
    const int settle = int (0.1 * kFs);
    const int window = int (0.25 * kFs); // whole cycles for multiples of 4 Hz
    std::complex<double> acc;
    for (int i = 0; i < settle + window; ++i)
    {
        const double phase = 2.0 * kPi * hz * i / kFs;
        float l = float (0.1 * std::sin (phase)), r = l;
        dsptest::processOneSample (eq, l, r);
        if (i >= settle)
            acc += double (l) * std::polar (1.0, -phase);
    }
    return 20.0 * std::log10 (std::abs (acc) * 2.0 / window / 0.1);
}
} // namespace

TEST (DynamicEq, effectiveFrequencies)
{
    struct Case
    {
        int range;
        float freq;
        double fs;
        float expectedFc, expectedBandHz;
    };
    const Case cases[] = {
        { 2, 2000.0f, 48000.0, 20000.0f, 20000.0f }, { 0, 150.0f, 48000.0, 20.0f, 20.0f }, // 15 Hz raised to 20 Hz
        { 2, 2000.0f, 44100.0, 20000.0f, 19845.0f },                                       // band designed at 0.45 fs
        { 1, 1234.0f, 48000.0, 1234.0f, 1234.0f },   { 0, 1000.0f, 48000.0, 100.0f, 100.0f },
        { 7, 100.0f, 48000.0, 1000.0f, 1000.0f }, // range clamped to x10
        { -1, 1000.0f, 48000.0, 100.0f, 100.0f }, // range clamped to x0.1
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.range = tc.range;
        s.frequencyHz = tc.freq;
        const auto eq = makeEq (s, tc.fs);
        SCOPED_TRACE (testing::Message() << "range " << tc.range << " freq " << tc.freq << " fs " << tc.fs);
        EXPECT_FLOAT_EQ (eq.derived().effectiveFrequencyHz, tc.expectedFc);
        EXPECT_FLOAT_EQ (eq.derived().bandFrequencyHz, tc.expectedBandHz);
    }
}

TEST (DynamicEq, modeTargetsOnSteadyDetector)
{
    struct Case
    {
        int mode;
        float gain, dbMax, knee, levelDb, expectedDb;
    };
    // Threshold -20 dB throughout; DC holds the detector at the given level.
    const Case cases[] = {
        { DynamicEq::above, -12.0f, 15.0f, 0.0f, -14.0f, -6.0f },
        { DynamicEq::above, -12.0f, 15.0f, 0.0f, -26.0f, 0.0f },   // below the threshold: no change
        { DynamicEq::above, -12.0f, 15.0f, 6.0f, -20.0f, -0.75f }, // knee: (3)^2 / 12 of 12 dB, over 12
        { DynamicEq::above, -12.0f, 4.0f, 0.0f, 0.0f, -4.0f },     // limited by dB-Max
        { DynamicEq::below, 6.0f, 15.0f, 0.0f, -26.0f, 3.0f },
        { DynamicEq::below, 6.0f, 15.0f, 0.0f, -14.0f, 0.0f },
        { DynamicEq::thru, 12.0f, 15.0f, 0.0f, -32.0f, -12.0f }, // mirrored below the threshold
        { DynamicEq::thru, 12.0f, 15.0f, 0.0f, -14.0f, 6.0f },
        { DynamicEq::thru, 12.0f, 15.0f, 6.0f, -18.5f, 1.125f }, // cubic knee inside +-3 dB
        { DynamicEq::thru, 12.0f, 15.0f, 6.0f, -21.5f, -1.125f },
        { DynamicEq::manual, -6.0f, 4.0f, 0.0f, -14.0f, -4.0f },
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.mode = tc.mode;
        s.gainDb = tc.gain;
        s.dbMax = tc.dbMax;
        s.knee = tc.knee;
        auto eq = makeEq (s);
        runDc (eq, dsptest::dbToGain (tc.levelDb), 0.5);
        EXPECT_NEAR (eq.deqGainDb(), tc.expectedDb, 0.01f)
            << "mode " << tc.mode << " gain " << tc.gain << " knee " << tc.knee << " level " << tc.levelDb;
    }
}

TEST (DynamicEq, positionsBlendPeakAndRms)
{
    // Full scale on the left only: peak 0 dB, RMS -3.01 dB. "ABOVE" -12 dB with threshold -6 dB turns
    // the detector level straight into the target: target = -(level + 6).
    const float rmsDb = 10.0f * std::log10 (0.5f);
    const float autoBlend = 0.35f + 0.65f * (rmsDb + 6.0f + 12.0f) / 24.0f; // slow level settles on the RMS
    struct Case
    {
        int crest;
        float blend;
    };
    const Case cases[] = { { 1, 0.0f }, { 2, 0.25f }, { 3, 0.5f }, { 4, 0.75f }, { 5, 1.0f }, { 6, autoBlend } };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.detectorPosition = tc.crest;
        s.threshold = -6.0f;
        s.gainDb = -12.0f;
        auto eq = makeEq (s);
        for (int i = 0; i < int (5.0 * kFs); ++i)
        {
            float l = 1.0f, r = 0.0f;
            dsptest::processOneSample (eq, l, r);
        }
        EXPECT_NEAR (eq.deqGainDb(), -(tc.blend * rmsDb + 6.0f), 0.01f) << "position " << tc.crest;
    }
}

TEST (DynamicEq, manualGainClampedByDbMax)
{
    struct Case
    {
        float gain, dbMax, expectedDb;
    };
    const Case cases[] = {
        { -6.0f, 4.0f, -4.0f },
        { 12.0f, 15.0f, 12.0f },
        { 9.0f, 1.0f, 2.0f },      // dB-Max is at least 2 dB
        { -20.0f, 20.0f, -12.0f }, // gain is at most 12 dB either way
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.mode = DynamicEq::manual;
        s.gainDb = tc.gain;
        s.dbMax = tc.dbMax;
        auto eq = makeEq (s);
        SCOPED_TRACE (testing::Message() << "gain " << tc.gain << " dB-Max " << tc.dbMax);
        EXPECT_NEAR (sineGainDb (eq, 1000.0), tc.expectedDb, 0.02);
        EXPECT_NEAR (eq.deqGainDb(), tc.expectedDb, 1.0e-4f);
    }
}

TEST (DynamicEq, tuneOutputsTheBandAlone)
{
    const auto in = noise (4800, 7);
    for (int mode = 0; mode < 4; ++mode)
    {
        for (const bool post : { false, true })
        {
            auto s = plainSettings();
            s.mode = mode;
            s.post = post;
            s.gainDb = 9.0f;
            s.tune = true;
            auto eq = makeEq (s);
            Biquad refL, refR;
            refL.setCoefficients (BiquadCoefficients::bandPass (1000.0, kFs, 1.0));
            refR.setCoefficients (BiquadCoefficients::bandPass (1000.0, kFs, 1.0));
            for (size_t i = 0; i < in.size(); ++i)
            {
                float l = in[i], r = -0.5f * in[i];
                dsptest::processOneSample (eq, l, r);
                // The band works in double, the reference in float: they agree to float rounding at 1 kHz.
                ASSERT_NEAR (l, refL.process (in[i]), 1.0e-5f) << "mode " << mode << " post " << post;
                ASSERT_NEAR (r, refR.process (-0.5f * in[i]), 1.0e-5f) << "mode " << mode << " post " << post;
            }
            EXPECT_EQ (eq.deqGainDb(), 0.0f);
        }
    }
}

TEST (DynamicEq, attackRaisedToPositionMinimum)
{
    struct Case
    {
        int crest;
        float attackMs, expectedRate; // dB per sample: 24 dB per effective attack
    };
    const Case cases[] = {
        { 5, 0.1f, 0.125f }, // "5 RMS": 4 ms
        { 6, 0.1f, 0.125f }, // "AUTO" uses the "5 RMS" minimums
        { 1, 0.1f, 2.5f },   // "1 PK": 0.2 ms
        { 3, 0.5f, 0.625f }, // "3": 0.8 ms
        { 1, 10.0f, 0.05f }, // slower settings are kept
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.mode = DynamicEq::manual;
        s.gainDb = 12.0f;
        s.detectorPosition = tc.crest;
        s.attackMs = tc.attackMs;
        auto eq = makeEq (s);
        for (int i = 0; i < 4; ++i)
        {
            float l = 0.0f, r = 0.0f;
            dsptest::processOneSample (eq, l, r);
        }
        EXPECT_NEAR (eq.deqGainDb(), 4.0f * tc.expectedRate, 1.0e-4f) << "position " << tc.crest;
    }
}

TEST (DynamicEq, autoReleaseSlowsReleaseWhileSlowLevelIsHigh)
{
    struct Case
    {
        float autoReleaseSeconds, expectedRecoveryDb; // gain recovered between 40 and 50 ms of silence
    };
    // Release 600 ms per 24 dB recovers 0.4 dB in 10 ms; a slow level 12 dB or more above the threshold
    // divides that by 5 while auto release is on (above 0.05 s).
    const Case cases[] = { { 0.0f, 0.4f }, { 0.05f, 0.4f }, { 5.0f, 0.08f } };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.gainDb = -12.0f;
        s.releaseMs = 600.0f;
        s.autoReleaseSeconds = tc.autoReleaseSeconds;
        auto eq = makeEq (s);
        runDc (eq, 1.0f, 3.0);
        ASSERT_NEAR (eq.deqGainDb(), -12.0f, 1.0e-3f);
        runDc (eq, 0.0f, 0.04);
        const float before = eq.deqGainDb();
        runDc (eq, 0.0f, 0.01);
        EXPECT_NEAR (eq.deqGainDb() - before, tc.expectedRecoveryDb, 0.005f)
            << "auto release " << tc.autoReleaseSeconds;
    }
}

TEST (DynamicEq, staticBoostIsPeakingCurveCentredOnFc)
{
    // input + (g - 1) x band equals the classic peaking equaliser with gain g and Q / sqrt(g).
    auto peakingDb = [] (double hz, double fc, double q, double gainDb)
    {
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w0 = 2.0 * kPi * fc / kFs;
        const double alpha = std::sin (w0) / (2.0 * q / a);
        const double c = std::cos (w0);
        const auto z1 = std::polar (1.0, -2.0 * kPi * hz / kFs);
        const auto num = (1.0 + alpha * a) - 2.0 * c * z1 + (1.0 - alpha * a) * z1 * z1;
        const auto den = (1.0 + alpha / a) - 2.0 * c * z1 + (1.0 - alpha / a) * z1 * z1;
        return 20.0 * std::log10 (std::abs (num / den));
    };
    struct Case
    {
        float gainDb, q;
    };
    const Case cases[] = { { 6.0f, 2.0f }, { -9.0f, 0.7f }, { 12.0f, 4.0f } };
    const double freqs[] = { 100.0, 400.0, 700.0, 900.0, 1000.0, 1100.0, 1400.0, 2500.0, 8000.0 };
    for (const auto& tc : cases)
    {
        double bestDb = -1.0e9, bestHz = 0.0;
        for (const double hz : freqs)
        {
            auto s = plainSettings();
            s.mode = DynamicEq::manual;
            s.gainDb = tc.gainDb;
            s.q = tc.q;
            auto eq = makeEq (s);
            const double measured = sineGainDb (eq, hz);
            EXPECT_NEAR (measured, peakingDb (hz, 1000.0, tc.q, tc.gainDb), 0.02)
                << "gain " << tc.gainDb << " Q " << tc.q << " at " << hz << " Hz";
            if (std::abs (measured) > bestDb)
            {
                bestDb = std::abs (measured);
                bestHz = hz;
            }
        }
        EXPECT_EQ (bestHz, 1000.0);
        EXPECT_NEAR (bestDb, std::abs (tc.gainDb), 0.02);
    }
}

TEST (DynamicEq, offPassesSamplesBitForBit)
{
    auto s = plainSettings();
    s.mode = DynamicEq::manual;
    s.gainDb = 9.0f;
    auto eq = makeEq (s);
    const auto in = noise (4800, 11);
    for (const float x : in) // move the gain away from 0 dB first
    {
        float l = x, r = x;
        dsptest::processOneSample (eq, l, r);
    }
    ASSERT_GT (eq.deqGainDb(), 8.0f);

    s.on = false;
    eq.configure (s);
    for (size_t i = 0; i < in.size(); ++i)
    {
        float l = in[i], r = in[in.size() - 1 - i];
        dsptest::processOneSample (eq, l, r);
        ASSERT_EQ (std::memcmp (&l, &in[i], sizeof (float)), 0);
        ASSERT_EQ (std::memcmp (&r, &in[in.size() - 1 - i], sizeof (float)), 0);
    }
    EXPECT_EQ (eq.deqGainDb(), 0.0f);
}

// The RANGE choice multiplies the band frequency; a value outside the choices is held to the nearest.
TEST (DynamicEq, rangeMultiplierPerChoice)
{
    const struct
    {
        int range;
        float multiplier;
    } cases[] = { { 0, 0.1f }, { 1, 1.0f }, { 2, 10.0f }, { -1, 0.1f }, { 7, 10.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (DynamicEq::rangeMultiplier (c.range), c.multiplier) << c.range;
}
