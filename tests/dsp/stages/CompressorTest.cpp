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

Compressor makeCompressor (const Compressor::Settings& s, double fs = kFs)
{
    Compressor c;
    c.prepare (fs);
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
    return { dsptest::gainToDb (l / left), dsptest::gainToDb (r / right) };
}

// The gain reduction after each of `samples` samples of the same level on both channels.
std::vector<float> reductionTrace (Compressor& c, float level, int samples)
{
    std::vector<float> grDb;
    for (int i = 0; i < samples; ++i)
    {
        float l = level, r = level;
        dsptest::processOneSample (c, l, r);
        grDb.push_back (c.compGrDb());
    }
    return grDb;
}

// When a trace sampled at `fs` (its first value before the step, value i after i samples) first reaches
// `level` from below or above, in ms after the step, by straight-line interpolation between samples; -1 if it
// never does.
double msUntil (const std::vector<double>& trace, double level, double fs)
{
    const bool rising = trace.front() < level;
    for (size_t i = 1; i < trace.size(); ++i)
        if (rising ? trace[i] >= level : trace[i] <= level)
        {
            const double fraction = (level - trace[i - 1]) / (trace[i] - trace[i - 1]);
            return (double (i - 1) + fraction) * 1000.0 / fs;
        }
    return -1.0;
}

// How long the gain reduction takes to move 10 dB after the threshold steps from `from` to `to` dB on a
// settled full-scale input: the set attack time when the step deepens the reduction, the release time when it
// eases it. Ratio 100 and a 40 dB step keep the target far beyond the ramp.
double msPer10Db (Compressor::Settings s, double fs, float from, float to)
{
    s.ratio = 100.0f;
    s.knee = 0.0f;
    s.threshold = from;
    auto c = makeCompressor (s, fs);
    std::vector<float> left (512), right (512);
    for (int done = 0; done < int (5.0 * fs); done += 512) // long enough for the slowest RMS to settle
    {
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        c.processBlock (left.data(), right.data(), 512);
    }
    const double start = c.compGrDb(), end = to < from ? start + 10.0 : start - 10.0;
    s.threshold = to;
    c.configure (s);
    std::vector<double> trace (1, start);
    while (std::abs (trace.back() - start) < 10.0 && trace.size() < size_t (2.0 * fs))
        trace.push_back (reductionTrace (c, 1.0f, 1).front());
    return msUntil (trace, end, fs);
}

// A tolerance for a time measured at `fs`: 2 %, and at least a third of a sample. The slowest ramps add a
// tiny step to a large reduction in float and so run up to 0.7 % slow; a wrong rate or time is off by far more.
double timingTolerance (double ms, double fs)
{
    return std::max (0.02 * ms, 1000.0 / fs / 3.0);
}
} // namespace

TEST (Compressor, staticCurveOnSteadyLevels)
{
    struct Case
    {
        float ratio, knee, levelDb, expectedGrDb;
    };
    const Case cases[] = {
        { 2.0f, 0.0f, -30.0f, 0.0f }, // below the threshold
        { 2.0f, 0.0f, -10.0f, 5.0f }, // hard knee, half of the overshoot
        { 2.0f, 0.0f, 0.0f, 10.0f },    { 4.0f, 0.0f, -8.0f, 9.0f },
        { 2.0f, 6.0f, -24.0f, 0.0f },                                   // soft knee starts 3 dB below the threshold
        { 2.0f, 6.0f, -20.0f, 0.375f },                                 // (3 dB)^2 x 0.5 / 12
        { 2.0f, 6.0f, -17.0f, 1.5f },                                   // the knee meets the straight line
        { 2.0f, 6.0f, -10.0f, 5.0f },   { 2.0f, 20.0f, -20.0f, 0.75f }, // knee limited to 12 dB
        { 1.0f, 0.0f, 0.0f, 0.0f },                                     // ratio 1 does nothing
        { 1.0001f, 6.0f, 0.0f, 0.0f },
    };
    for (const auto& tc : cases)
    {
        auto s = plainSettings();
        s.ratio = tc.ratio;
        s.knee = tc.knee;
        auto c = makeCompressor (s);
        const float level = dbToAmplitude (tc.levelDb);
        const auto gain = settleOnDc (c, level, level);
        SCOPED_TRACE (testing::Message() << "ratio " << tc.ratio << " knee " << tc.knee << " level " << tc.levelDb);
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
        dsptest::processOneSample (c, l, r);
        grDb.push_back (c.compGrDb());
    }
    struct Case
    {
        float ms, expectedDb, tolerance;
    };
    const Case cases[] = {
        { 1.0f, 1.0f, 0.1f }, { 2.0f, 2.0f, 0.1f },      { 5.0f, 5.0f, 0.1f },
        { 9.0f, 9.0f, 0.1f }, { 11.0f, 10.0f, 1.0e-4f }, { 14.0f, 10.0f, 1.0e-4f },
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
        { 1, 0.02f, 10.0f, 0.05f, 30.0f },     { 2, 0.1f, 50.0f, 0.2f, 60.0f },   { 3, 0.5f, 100.0f, 0.6f, 150.0f },
        { 4, 1.0f, 200.0f, 1.5f, 300.0f },     { 5, 2.0f, 400.0f, 3.0f, 500.0f }, { 6, 1.0f, 300.0f, 6.0f, 800.0f },
        { 6, 20.0f, 1000.0f, 20.0f, 1000.0f }, // slower settings are kept
        { 0, 0.01f, 1.0f, 0.05f, 30.0f },      // out-of-range positions clamp to the ends
        { 9, 0.01f, 1.0f, 6.0f, 800.0f },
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
        // The gain moves 10 dB in those times.
        EXPECT_NEAR (msPer10Db (s, kFs, -10.0f, -50.0f), tc.expectedAttackMs,
                     timingTolerance (tc.expectedAttackMs, kFs));
        EXPECT_NEAR (msPer10Db (s, kFs, -50.0f, -10.0f), tc.expectedReleaseMs,
                     timingTolerance (tc.expectedReleaseMs, kFs));
    }
}

TEST (Compressor, autogainFollowsStaticCurveAndRawAttack)
{
    struct Case
    {
        float attackMs, gainDb, expectedMakeUpDb;
    };
    const Case cases[] = {
        { 0.05f, 0.0f, 15.0f },  { 0.02f, 0.0f, 15.0f },  // raw attack below 0.05 ms counts as 0.05 ms
        { 30.0f, 0.0f, 13.5f },  { 300.0f, 0.0f, 13.5f }, // trimmed by 10 % at most
        { 0.05f, -2.0f, 13.0f },                          // manual gain adds on top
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
        { 1.0f, -10.0f, -10.0f },
        { 0.9996f, -10.0f, -10.0f }, // counts as full link
        { 0.5f, -10.0f, -5.0f },
        { 0.0f, -10.0f, 0.0f },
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
        { 1.0f, 0.0f, -31.0f, 1.0f },              // FILL off
        { 1.0f, 0.0f, -30.5f, 1.0f },              // still off
        { 1.0f, 0.0f, -30.0f, 1.0f + 0.0316228f }, // the input added at -30 dB
        { 1.0f, 0.0f, -6.0f, 1.0f + 0.5011872f },
        { 1.0f, 3.0f, -31.0f, 1.4125375f },              // make-up with no reduction
        { 2.0f, 0.0f, -30.0f, 0.3162278f + 0.0316228f }, // clean signal on top of 10 dB of reduction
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
        dsptest::processOneSample (c, l, r);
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
    const Case cases[] = { { 0, 10.0f }, { 29, 10.0f }, { 60, 0.0f }, { 120, 0.0f } };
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
            dsptest::processOneSample (c, l, r);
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
    const Case cases[] = { { 0.0f, 1.0f }, { 1.0f, 1.0f / 7.0f }, { 0.5f, 1.0f / 4.0f } };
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

// The detector's time constants, read from its step responses through the gain reduction. With a hard knee
// and the reduction following its target (the ramps are set fast enough), the reduction gives the detector
// level back: level = threshold + reduction / (1 - 1 / ratio). The level blends the peak reading and the
// RMS reading in dB, by (position - 1) / 5 (see positionsBlendPeakAndRms); on a full-scale step the peak
// reading is 0 dB within a millisecond, so the RMS reading is level / blend. Each reading is a one-pole
// follower: it covers 63 % (1 - 1/e) of a step up, or falls to 37 % (1/e) of where it was, in its time.
TEST (Compressor, detectorReachesSixtyThreePercentInItsTime)
{
    enum class Reading
    {
        peakRise,
        peakFall,
        meanSquareRise
    };
    struct Case
    {
        const char* name;
        Reading reading;
        int position;
        double fs, expectedMs;
    };
    const Case cases[] = {
        { "peak rise, 20 us", Reading::peakRise, 1, 192000.0, 0.02 },
        { "peak fall, 20 ms", Reading::peakFall, 1, 48000.0, 20.0 },
        { "peak fall at 44.1 kHz", Reading::peakFall, 1, 44100.0, 20.0 },
        { "RMS of position 2", Reading::meanSquareRise, 2, 48000.0, 18.0 },
        { "RMS of position 3", Reading::meanSquareRise, 3, 48000.0, 55.0 },
        { "RMS of position 3 at 44.1 kHz", Reading::meanSquareRise, 3, 44100.0, 55.0 },
        { "RMS of position 4", Reading::meanSquareRise, 4, 48000.0, 120.0 },
        { "RMS of position 5", Reading::meanSquareRise, 5, 48000.0, 260.0 },
        { "RMS of position 6", Reading::meanSquareRise, 6, 96000.0, 500.0 },
    };
    const double risen = 1.0 - std::exp (-1.0), fallen = std::exp (-1.0);
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        auto s = plainSettings();
        s.detectorPosition = tc.position;
        s.attackMs = 0.0f; // the position's fastest ramps
        s.releaseMs = 0.0f;
        // The peak's first samples at 192 kHz: a gentle ratio just under the full-scale level, so the target
        // rises slower than the fastest ramp; otherwise a low threshold keeps the reduction above zero.
        s.threshold = tc.reading == Reading::peakRise ? -12.0f : -60.0f;
        s.ratio = tc.reading == Reading::peakRise ? 1.2f : 2.0f;
        const double slope = 1.0 - 1.0 / s.ratio, blend = (tc.position - 1) / 5.0;
        auto c = makeCompressor (s, tc.fs);
        if (tc.reading == Reading::peakFall)
            reductionTrace (c, 1.0f, int (0.1 * tc.fs));
        const auto grDb = reductionTrace (c, tc.reading == Reading::peakFall ? 0.0f : 1.0f,
                                          int (tc.fs * 3.0 * tc.expectedMs / 1000.0) + 8);

        std::vector<double> reading (1, tc.reading == Reading::peakFall ? 1.0 : 0.0);
        for (const float gr : grDb)
        {
            const double levelDb = s.threshold + gr / slope;
            reading.push_back (tc.reading == Reading::meanSquareRise ? std::pow (10.0, levelDb / blend / 10.0)
                                                                     : std::pow (10.0, levelDb / 20.0));
        }
        const double ms = msUntil (reading, tc.reading == Reading::peakFall ? fallen : risen, tc.fs);
        EXPECT_NEAR (ms, tc.expectedMs, timingTolerance (tc.expectedMs, tc.fs));
    }
}

// Attack and release are times per 10 dB of gain change, at every rate.
TEST (Compressor, gainMovesTenDbInTheAttackAndReleaseTimes)
{
    struct Case
    {
        double fs;
        float attackMs, releaseMs;
    };
    for (const auto& tc :
         { Case{ 48000.0, 6.0f, 300.0f }, Case{ 44100.0, 6.0f, 300.0f }, Case{ 96000.0, 1.0f, 150.0f } })
    {
        SCOPED_TRACE (testing::Message() << tc.fs << " Hz");
        auto s = plainSettings();
        s.detectorPosition = 3;
        s.attackMs = tc.attackMs;
        s.releaseMs = tc.releaseMs;
        EXPECT_NEAR (msPer10Db (s, tc.fs, -10.0f, -50.0f), tc.attackMs, timingTolerance (tc.attackMs, tc.fs));
        EXPECT_NEAR (msPer10Db (s, tc.fs, -50.0f, -10.0f), tc.releaseMs, timingTolerance (tc.releaseMs, tc.fs));
    }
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
        dsptest::processOneSample (c, l, r);
    }
    ASSERT_GT (c.compGrDb(), 1.0f);

    s.on = false;
    c.configure (s);
    for (size_t i = 0; i < in.size(); ++i)
    {
        float l = in[i], r = in[in.size() - 1 - i];
        dsptest::processOneSample (c, l, r);
        ASSERT_EQ (std::memcmp (&l, &in[i], sizeof (float)), 0);
        ASSERT_EQ (std::memcmp (&r, &in[in.size() - 1 - i], sizeof (float)), 0);
    }
    EXPECT_EQ (c.compGrDb(), 0.0f);
}
