#include "dsp/StageSettings.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double kFs = 48000.0;

using dsptest::noise;

float dbToAmplitude (float db)
{
    return dsptest::dbToGain (db);
}

// Fast peak detector, threshold -20 dB, 2:1, hard knee, no side-chain processing, no make-up.
Compressor::Settings plainSettings()
{
    Compressor::Settings s;
    s.on = true;
    s.threshold = -20.0f;
    s.ratio = 2.0f;
    s.knee = 0.0f;
    s.detectorPosition = 1;
    s.attackMs = 6.0f;
    s.releaseMs = 50.0f;
    s.ltInt = 0.0f;
    s.env = 0.0f;
    s.sideChainHpfHz = 0;
    s.fillDb = -31.0f;
    s.autogain = false;
    s.gainDb = 0.0f;
    s.stereoLink = 1.0f;
    return s;
}

Compressor makeCompressor (const Compressor::Settings& s)
{
    Compressor c;
    c.prepare (kFs);
    c.configure (s);
    return c;
}

struct StereoGain
{
    float leftDb, rightDb;
};

// Feeds constant levels for a while and returns the gain the stage applies to each channel at the end.
StereoGain settleOnDc (Compressor& c, float left, float right, double seconds = 0.5)
{
    const auto [l, r] = dsptest::feedConstant (c, left, right, int (seconds * kFs));
    return {dsptest::gainToDb (l / left), dsptest::gainToDb (r / right)};
}
} // namespace

TEST (Compressor, staticCurveOnSteadyLevels)
{
    struct Case
    {
        float ratio, knee, levelDb, expectedGrDb;
    };
    const Case cases[] = {
        {2.0f, 0.0f, -30.0f, 0.0f}, // below the threshold
        {2.0f, 0.0f, -10.0f, 5.0f}, // hard knee, half of the overshoot
        {2.0f, 0.0f, 0.0f, 10.0f},    {4.0f, 0.0f, -8.0f, 9.0f},
        {2.0f, 6.0f, -24.0f, 0.0f},   // soft knee starts 3 dB below the threshold
        {2.0f, 6.0f, -20.0f, 0.375f}, // (3 dB)^2 x 0.5 / 12
        {2.0f, 6.0f, -17.0f, 1.5f},   // the knee meets the straight line
        {2.0f, 6.0f, -10.0f, 5.0f},   {2.0f, 20.0f, -20.0f, 0.75f}, // knee limited to 12 dB
        {1.0f, 0.0f, 0.0f, 0.0f},                                   // ratio 1 does nothing
        {1.0001f, 6.0f, 0.0f, 0.0f},
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.ratio = tc.ratio;
        s.knee = tc.knee;
        auto c = makeCompressor (s);
        const float level = dbToAmplitude (tc.levelDb);
        const auto gain = settleOnDc (c, level, level);
        SCOPED_TRACE (testing::Message()
                      << "ratio " << tc.ratio << " knee " << tc.knee << " level " << tc.levelDb);
        EXPECT_NEAR (c.compGrDb(), tc.expectedGrDb, 0.01f);
        EXPECT_NEAR (gain.leftDb, -tc.expectedGrDb, 0.01f);
        EXPECT_NEAR (gain.rightDb, -tc.expectedGrDb, 0.01f);
    }
}

TEST (Compressor, positionsBlendPeakAndRms)
{
    // Full scale on the left only: the linked peak reads 0 dB, the linked RMS 10 log10(0.5) = -3.01 dB,
    // so each position lowers the detector by its blend share of 3.01 dB.
    const float rmsDb = 10.0f * std::log10 (0.5f);
    for (int position = 1; position <= 6; ++position)
    {
        auto s = plainSettings();
        s.detectorPosition = position;
        auto c = makeCompressor (s);
        settleOnDc (c, 1.0f, 0.0f, 5.0);
        const float blend = float (position - 1) / 5.0f;
        EXPECT_NEAR (c.compGrDb(), (blend * rmsDb + 20.0f) / 2.0f, 0.01f) << "position " << position;
    }
}

TEST (Compressor, stepResponseRisesOneDbPerMillisecond)
{
    auto s = plainSettings();
    s.attackMs = 10.0f;
    auto c = makeCompressor (s);
    settleOnDc (c, 0.01f, 0.01f, 0.1); // -40 dBFS, below the threshold
    ASSERT_EQ (c.compGrDb(), 0.0f);

    std::vector<float> grDb;
    for (int i = 0; i < int (0.015 * kFs); ++i)
    {
        float l = 1.0f, r = 1.0f;
        c.processSample (l, r);
        grDb.push_back (c.compGrDb());
    }
    struct Case
    {
        float ms, expectedDb, tolerance;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.1f}, {2.0f, 2.0f, 0.1f},      {5.0f, 5.0f, 0.1f},
        {9.0f, 9.0f, 0.1f}, {11.0f, 10.0f, 1.0e-4f}, {14.0f, 10.0f, 1.0e-4f},
    };
    for (const auto& tc : cases)
        EXPECT_NEAR (grDb[size_t (tc.ms * 48.0f) - 1], tc.expectedDb, tc.tolerance) << tc.ms << " ms";

    // A straight line: every millisecond of the ramp adds the same 1 dB.
    for (int ms = 1; ms < 9; ++ms)
        EXPECT_NEAR (grDb[size_t ((ms + 1) * 48)] - grDb[size_t (ms * 48)], 1.0f, 1.0e-3f) << ms << " ms";
}

TEST (Compressor, positionsRaiseAttackAndReleaseToTheirMinimums)
{
    struct Case
    {
        int crest;
        float attackMs, releaseMs, expectedAttackMs, expectedReleaseMs;
    };
    const Case cases[] = {
        {1, 0.02f, 10.0f, 0.05f, 30.0f},     {2, 0.1f, 50.0f, 0.2f, 60.0f},   {3, 0.5f, 100.0f, 0.6f, 150.0f},
        {4, 1.0f, 200.0f, 1.5f, 300.0f},     {5, 2.0f, 400.0f, 3.0f, 500.0f}, {6, 1.0f, 300.0f, 6.0f, 800.0f},
        {6, 20.0f, 1000.0f, 20.0f, 1000.0f}, // slower settings are kept
        {0, 0.01f, 1.0f, 0.05f, 30.0f},      // out-of-range positions clamp to the ends
        {9, 0.01f, 1.0f, 6.0f, 800.0f},
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.detectorPosition = tc.crest;
        s.attackMs = tc.attackMs;
        s.releaseMs = tc.releaseMs;
        const auto c = makeCompressor (s);
        SCOPED_TRACE (testing::Message() << "position " << tc.crest);
        EXPECT_FLOAT_EQ (c.derived().effectiveAttackMs, tc.expectedAttackMs);
        EXPECT_FLOAT_EQ (c.derived().effectiveReleaseMs, tc.expectedReleaseMs);
        EXPECT_NEAR (c.derived().attackRate, 10.0 / (tc.expectedAttackMs / 1000.0) / kFs, 1.0e-6);
        EXPECT_NEAR (c.derived().releaseRate, 10.0 / (tc.expectedReleaseMs / 1000.0) / kFs, 1.0e-8);
    }
}

TEST (Compressor, autogainFollowsStaticCurveAndRawAttack)
{
    struct Case
    {
        float attackMs, gainDb, expectedMakeUpDb;
    };
    const Case cases[] = {
        {0.05f, 0.0f, 15.0f},  {0.02f, 0.0f, 15.0f},  // raw attack below 0.05 ms counts as 0.05 ms
        {30.0f, 0.0f, 13.5f},  {300.0f, 0.0f, 13.5f}, // trimmed by 10 % at most
        {0.05f, -2.0f, 13.0f},                        // manual gain adds on top
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.ratio = 4.0f;
        s.autogain = true;
        s.attackMs = tc.attackMs;
        s.gainDb = tc.gainDb;
        auto c = makeCompressor (s);
        const float quiet = dbToAmplitude (-60.0f); // no reduction
        const auto gain = settleOnDc (c, quiet, quiet, 0.05);
        SCOPED_TRACE (testing::Message() << "attack " << tc.attackMs);
        EXPECT_NEAR (gain.leftDb, tc.expectedMakeUpDb, 0.01f);
        EXPECT_NEAR (gain.rightDb, tc.expectedMakeUpDb, 0.01f);
    }
}

TEST (Compressor, stereoLinkOnLeftOnlySignal)
{
    struct Case
    {
        float link, expectedLeftDb, expectedRightDb;
    };
    const Case cases[] = {
        {1.0f, -10.0f, -10.0f},
        {0.9996f, -10.0f, -10.0f}, // counts as full link
        {0.5f, -10.0f, -5.0f},
        {0.0f, -10.0f, 0.0f},
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.stereoLink = tc.link;
        auto c = makeCompressor (s);
        // The right channel carries only a -80 dB probe that shows its gain without reaching the threshold.
        const auto gain = settleOnDc (c, 1.0f, dbToAmplitude (-80.0f));
        SCOPED_TRACE (testing::Message() << "link " << tc.link);
        EXPECT_NEAR (gain.leftDb, tc.expectedLeftDb, 0.02f);
        EXPECT_NEAR (gain.rightDb, tc.expectedRightDb, 0.02f);
        EXPECT_NEAR (c.compGrDb(), 10.0f, 0.02f);
    }
}

TEST (Compressor, fillAndMakeUpApplyWhateverTheRatio)
{
    struct Case
    {
        float ratio, gainDb, fillDb, expectedGain;
    };
    const Case cases[] = {
        {1.0f, 0.0f, -31.0f, 1.0f},              // FILL off
        {1.0f, 0.0f, -30.5f, 1.0f},              // still off
        {1.0f, 0.0f, -30.0f, 1.0f + 0.0316228f}, // the input added at -30 dB
        {1.0f, 0.0f, -6.0f, 1.0f + 0.5011872f},
        {1.0f, 3.0f, -31.0f, 1.4125375f},              // make-up with no reduction
        {2.0f, 0.0f, -30.0f, 0.3162278f + 0.0316228f}, // clean signal on top of 10 dB of reduction
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.ratio = tc.ratio;
        s.gainDb = tc.gainDb;
        s.fillDb = tc.fillDb;
        auto c = makeCompressor (s);
        const auto gain = settleOnDc (c, 1.0f, 1.0f);
        SCOPED_TRACE (testing::Message() << "ratio " << tc.ratio << " fill " << tc.fillDb);
        EXPECT_NEAR (dbToAmplitude (gain.leftDb), tc.expectedGain, 1.0e-4f);
    }
}

TEST (Compressor, fillOffIsExactlyUnity)
{
    auto s = plainSettings();
    s.ratio = 1.0f;
    auto c = makeCompressor (s);
    for (const float x : noise (4800, 3))
    {
        float l = x, r = -x;
        c.processSample (l, r);
        ASSERT_EQ (l, x);
        ASSERT_EQ (r, -x);
    }
}

TEST (Compressor, sideChainHighPassOnlyFromThirtyHertz)
{
    struct Case
    {
        int hpfHz;
        float expectedGrDb;
    };
    // Full-scale DC: the unfiltered detector sees 0 dB; a high-pass removes it.
    const Case cases[] = {{0, 10.0f}, {29, 10.0f}, {60, 0.0f}, {120, 0.0f}};
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.sideChainHpfHz = tc.hpfHz;
        auto c = makeCompressor (s);
        settleOnDc (c, 1.0f, 1.0f, 1.0);
        EXPECT_NEAR (c.compGrDb(), tc.expectedGrDb, 0.01f) << tc.hpfHz << " Hz";
    }
}

TEST (Compressor, envRemovesBassFromTheDetector)
{
    // A 30 Hz tone at full scale: ENV subtracts its low-passed copy, so the detector sees much less.
    auto measure = [] (float env)
    {
        auto s = plainSettings();
        s.env = env;
        auto c = makeCompressor (s);
        float peakGr = 0.0f;
        for (int i = 0; i < int (kFs); ++i)
        {
            const float x = float (std::sin (2.0 * M_PI * 30.0 * i / kFs));
            float l = x, r = x;
            c.processSample (l, r);
            if (i > int (kFs / 2))
                peakGr = std::max (peakGr, c.compGrDb());
        }
        return peakGr;
    };
    EXPECT_NEAR (measure (0.0f), 10.0f, 0.05f);
    EXPECT_LT (measure (1.0f), 7.0f);
}

TEST (Compressor, longTermIntegratorSlowsReleaseAfterDenseProgramme)
{
    struct Case
    {
        float ltInt, expectedDropDb; // reduction lost in the first 10 ms of silence
    };
    // Release 100 ms per 10 dB gives 1 dB in 10 ms; a long-term level 12 dB over the threshold divides it by
    // 1 + 6 x LT.
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f / 7.0f}, {0.5f, 1.0f / 4.0f}};
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.releaseMs = 100.0f;
        s.ltInt = tc.ltInt;
        auto c = makeCompressor (s);
        settleOnDc (c, 1.0f, 1.0f, 4.0);
        const float before = c.compGrDb();
        settleOnDc (c, 1.0e-9f, 1.0e-9f, 0.01);
        EXPECT_NEAR (before - c.compGrDb(), tc.expectedDropDb, 0.02f) << "LT " << tc.ltInt;
    }
}

TEST (Compressor, coefficientsAt48k)
{
    auto s = plainSettings();
    s.detectorPosition = 3;
    s.attackMs = 6.0f;
    s.releaseMs = 300.0f;
    const auto c = makeCompressor (s);
    const auto& d = c.derived();
    struct Case
    {
        const char* name;
        double value, expected;
    };
    const Case cases[] = {
        {"peak attack", d.peakAttackCoeff, 0.6471},    {"peak release", d.peakReleaseCoeff, 0.0010411},
        {"RMS of position 3", d.rmsCoeff, 0.00037872}, {"attack 6 ms", d.attackRate, 0.034722},
        {"release 300 ms", d.releaseRate, 0.00069444},
    };
    for (const auto& tc : cases)
        EXPECT_NEAR (tc.value / tc.expected, 1.0, 1.0e-4) << tc.name;
}

TEST (Compressor, offPassesSamplesBitForBit)
{
    auto s = plainSettings();
    s.threshold = -40.0f;
    s.ratio = 8.0f;
    s.gainDb = 6.0f;
    s.fillDb = -10.0f;
    s.stereoLink = 0.3f;
    auto c = makeCompressor (s);
    const auto in = noise (9600, 1);
    for (const float x : in) // build up some reduction first
    {
        float l = x, r = x * 0.5f;
        c.processSample (l, r);
    }
    ASSERT_GT (c.compGrDb(), 1.0f);

    s.on = false;
    c.configure (s);
    for (size_t i = 0; i < in.size(); ++i)
    {
        float l = in[i], r = in[in.size() - 1 - i];
        c.processSample (l, r);
        ASSERT_EQ (std::memcmp (&l, &in[i], sizeof (float)), 0);
        ASSERT_EQ (std::memcmp (&r, &in[in.size() - 1 - i], sizeof (float)), 0);
    }
    EXPECT_EQ (c.compGrDb(), 0.0f);
}
