#include "dsp/StageSettings.h"
#include "support/DspTestSupport.h"
#include "support/TortureSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using dsptest::dbToGain;

struct Run
{
    std::vector<float> left, right, grDb, clipDb;

    float peak() const { return dsptest::peakOf (left, right); }
};

Run run (Limiter& limiter, const std::vector<float>& left, const std::vector<float>& right)
{
    Run r{ left, right, std::vector<float> (left.size()), std::vector<float> (left.size()) };
    for (size_t i = 0; i < left.size(); ++i)
    {
        dsptest::processOneSample (limiter, r.left[i], r.right[i]);
        r.grDb[i] = limiter.limGrDb();
        r.clipDb[i] = limiter.safetyClipDb();
    }
    return r;
}

Limiter makeLimiter (double fs, const Limiter::Settings& settings)
{
    Limiter limiter;
    limiter.prepare (fs);
    limiter.configure (settings);
    return limiter;
}

std::vector<float> impulse (size_t length, size_t at, float value)
{
    std::vector<float> x (length, 0.0f);
    x[at] = value;
    return x;
}
} // namespace

TEST (Limiter, lookAheadIsTwoMillisecondsAndAtLeastEightSamples)
{
    struct Case
    {
        double fs;
        int samples;
    };
    for (const auto& c : { Case{ 48000, 96 }, Case{ 44100, 88 }, Case{ 96000, 192 }, Case{ 192000, 384 },
                           Case{ 4000, 8 }, Case{ 2000, 8 }, Case{ 8000, 16 } })
    {
        EXPECT_EQ (Limiter::lookAheadSamplesFor (c.fs), c.samples) << c.fs;
        Limiter limiter;
        limiter.prepare (c.fs);
        EXPECT_EQ (limiter.lookAheadSamples(), c.samples) << c.fs;

        // An impulse comes out exactly that many samples later.
        auto s = defaultLimiterSettings();
        s.on = false;
        limiter.configure (s);
        const auto out = run (limiter, impulse (500, 3, 0.5f), impulse (500, 3, -0.5f));
        EXPECT_EQ (out.left[3 + (size_t) c.samples], 0.5f) << c.fs;
        EXPECT_EQ (out.right[3 + (size_t) c.samples], -0.5f) << c.fs;
    }
}

// Off, the limiter is a pure delay whatever its other settings: no trim, no clip, reduction 0.
TEST (Limiter, offIsAPureDelayBitForBit)
{
    auto s = defaultLimiterSettings();
    s.on = false;
    s.ceiling = -6.0f;
    s.outputDb = 3.0f;
    s.truePeakMode = 2;
    s.lfAttack = 0.5f;
    s.safeClip = true;
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        auto limiter = makeLimiter (fs, s);
        const auto signals = torture::makeSet (fs, 0.05);
        const int delay = limiter.lookAheadSamples();
        for (const auto& sig : signals)
        {
            const auto out = run (limiter, sig.left, sig.right);
            for (size_t i = (size_t) delay; i < out.left.size(); ++i)
            {
                ASSERT_EQ (std::memcmp (&out.left[i], &sig.left[i - (size_t) delay], sizeof (float)), 0)
                    << sig.name << " " << i;
                ASSERT_EQ (std::memcmp (&out.right[i], &sig.right[i - (size_t) delay], sizeof (float)), 0)
                    << sig.name << " " << i;
            }
            EXPECT_EQ (*std::max_element (out.grDb.begin(), out.grDb.end()), 0.0f) << sig.name;
            EXPECT_EQ (*std::max_element (out.clipDb.begin(), out.clipDb.end()), 0.0f) << sig.name;
        }
    }
}

TEST (Limiter, brickWall)
{
    struct Case
    {
        const char* what;
        float ceiling, attackMs, outputDb;
        bool safeClip;
        bool holdsCeiling;
    };
    const Case cases[] = {
        // 0.02 ms per 10 dB is 10.4 dB per sample at 48 kHz: the gain alone stops the sample.
        { "fastest attack, no clip", -1.0f, 0.02f, 0.0f, false, true },
        // 10 dB per 7 ms reaches only about 2.9 dB in the 2 ms look-ahead; the safety clip holds the rest.
        { "slow attack, no clip", -6.0f, 7.0f, 0.0f, false, false },
        { "slow attack, safety clip", -6.0f, 7.0f, 0.0f, true, true },
        // The trim is taken out of the reduction, so it never pushes the output past the ceiling.
        { "output trim +3 dB, no clip", -1.0f, 0.3f, 3.0f, false, true },
        { "output trim +3 dB, safety clip", -1.0f, 0.3f, 3.0f, true, true },
    };
    for (const auto& c : cases)
    {
        auto s = defaultLimiterSettings();
        s.ceiling = c.ceiling;
        s.threshold = 0.0f;
        s.attackMs = c.attackMs;
        s.outputDb = c.outputDb;
        s.safeClip = c.safeClip;
        s.truePeakMode = 0;
        s.lfAttack = 0.0f; // one gain for the whole band: the attack alone decides
        auto limiter = makeLimiter (48000.0, s);
        const auto out = run (limiter, impulse (400, 10, 1.0f), impulse (400, 10, -1.0f));
        // Without the clip only float rounding of the gain may show (a millionth of a dB).
        const float ceiling = dbToGain (c.ceiling) * (c.safeClip ? 1.0f : 1.000001f);
        EXPECT_EQ (out.peak() <= ceiling, c.holdsCeiling)
            << c.what << ": peak " << out.peak() << " ceiling " << ceiling;
        EXPECT_GT (out.peak(), 0.97f * ceiling) << c.what << " should not reduce far below the ceiling";
    }
}

TEST (Limiter, safetyClipOfTwiceTheCeilingApproachesIt)
{
    auto s = defaultLimiterSettings();
    s.ceiling = -1.0f;
    s.attackMs = 1.0e6f; // the gain ramp does practically nothing; only the clip acts
    s.truePeakMode = 0;
    s.lfAttack = 0.0f; // the impulse reaches the clip unfiltered
    auto limiter = makeLimiter (48000.0, s);
    const float ceiling = dbToGain (-1.0);
    const auto out = run (limiter, impulse (200, 0, 2.0f * ceiling), impulse (200, 0, ceiling));
    const size_t at = (size_t) limiter.lookAheadSamples();
    EXPECT_NEAR (out.left[at] / ceiling, 0.99998f, 1e-5f);
    EXPECT_NEAR (out.right[at] / ceiling, 0.99998f / 2.0f, 1e-5f); // stereo-linked
    EXPECT_NEAR (out.clipDb[at], 20.0 * std::log10 (2.0 / 0.999975), 1e-3);
    EXPECT_NEAR (out.clipDb[at + 100], out.clipDb[at] * std::pow (0.9995f, 100.0f), 1e-4);
}

// The engine configures every stage once per block; that must not disturb any running state.
TEST (Limiter, configuringEveryBlockChangesNothing)
{
    // Bass bursts: deep reduction and a busy LF split.
    const auto set = torture::makeSet (48000.0, 0.1);
    const auto& sig =
        *std::find_if (set.begin(), set.end(), [] (const auto& x) { return x.name.rfind ("bass", 0) == 0; });
    for (float lfAttack : { 0.0f, 0.6f })
    {
        for (int mode : { 0, 1, 2 })
        {
            auto s = defaultLimiterSettings();
            s.lfAttack = lfAttack;
            s.truePeakMode = mode;
            auto once = makeLimiter (48000.0, s);
            const auto expected = run (once, sig.left, sig.right);

            auto perBlock = makeLimiter (48000.0, s);
            std::vector<float> left (sig.left), right (sig.right);
            for (size_t i = 0; i < left.size(); ++i)
            {
                if (i % 64 == 0)
                    perBlock.configure (s);
                dsptest::processOneSample (perBlock, left[i], right[i]);
            }
            ASSERT_EQ (std::memcmp (left.data(), expected.left.data(), left.size() * sizeof (float)), 0)
                << lfAttack << " " << mode;
            ASSERT_EQ (std::memcmp (right.data(), expected.right.data(), right.size() * sizeof (float)), 0)
                << lfAttack << " " << mode;
        }
    }
}

// After reset a used limiter behaves exactly like a new one (no reduction, level, filter or history left
// over).
TEST (Limiter, resetForgetsEverything)
{
    const auto set = torture::makeSet (48000.0, 0.1);
    // The sweep rises and falls through the reduction, so release, dynamic release and the split all act.
    const auto& sweep =
        *std::find_if (set.begin(), set.end(), [] (const auto& x) { return x.name.rfind ("sweep", 0) == 0; });
    auto s = defaultLimiterSettings();
    s.lfAttack = 0.6f;
    s.truePeakMode = 2;
    s.threshold = -12.0f; // a slow level left over from the noise would slow the release
    auto fresh = makeLimiter (48000.0, s);
    const auto expected = run (fresh, sweep.left, sweep.right);

    auto used = makeLimiter (48000.0, s);
    run (used, set.front().left, set.front().right);
    used.reset();
    const auto again = run (used, sweep.left, sweep.right);
    ASSERT_EQ (std::memcmp (again.left.data(), expected.left.data(), again.left.size() * sizeof (float)), 0);
    ASSERT_EQ (std::memcmp (again.clipDb.data(), expected.clipDb.data(), again.clipDb.size() * sizeof (float)), 0);
    ASSERT_EQ (std::memcmp (again.grDb.data(), expected.grDb.data(), again.grDb.size() * sizeof (float)), 0);
}

// Attack and release move in dB at a constant slope given per 10 dB. With the safety clip on the reduction
// aims at the clip's knee, 0.995 of the ceiling, so a caught peak never reaches the clip.
TEST (Limiter, gainRampsAtConstantSlopes)
{
    for (bool safeClip : { false, true })
    {
        auto s = defaultLimiterSettings();
        s.ceiling = -1.0f;
        s.attackMs = 1.0f;
        s.releaseMs = 100.0f;
        s.dynRelease = 0.0f;
        s.truePeakMode = 0;
        s.lfAttack = 0.0f; // the detector reads the step itself, not its all-passed copy
        s.safeClip = safeClip;
        const double fs = 48000.0;
        auto limiter = makeLimiter (fs, s);

        // A +11 dBFS step needs 12 dB (to the ceiling); it lasts 0.1 s and then stops.
        std::vector<float> x (20000, 0.0f);
        std::fill (x.begin() + 1000, x.begin() + 5800, dbToGain (11.0));
        const auto out = run (limiter, x, x);

        const float held = 12.0f - (safeClip ? dsptest::gainToDb (0.995f) : 0.0f);
        const float attackRate = float (10.0 / 0.001 / fs), releaseRate = float (10.0 / 0.1 / fs);
        SCOPED_TRACE (safeClip ? "clip on" : "clip off");
        EXPECT_NEAR (out.grDb[1000], attackRate, 1e-4f);
        EXPECT_NEAR (out.grDb[1010] - out.grDb[1009], attackRate, 1e-4f);
        EXPECT_NEAR (out.grDb[3000], held, 1e-3f);
        // The step's last sample leaves the 97-sample window 96 samples after it ended; then the release slope.
        EXPECT_NEAR (out.grDb[5800 + 95], held, 1e-3f);
        EXPECT_NEAR (out.grDb[6500] - out.grDb[6501], releaseRate, 1e-4f);
        EXPECT_NEAR (out.grDb[6500], held - releaseRate * float (6500 - 5800 - 95), 2e-3f);
        EXPECT_LE (dsptest::peakOf (out.left), dbToGain (-1.0) * (safeClip ? 0.995f : 1.0f) * 1.00001f);
        EXPECT_EQ (dsptest::peakOf (out.clipDb), 0.0f);
    }
}

// With dense material held above the threshold, dynamic release slows the recovery.
TEST (Limiter, dynamicReleaseSlowsRecoveryAfterDenseMaterial)
{
    const double fs = 48000.0;
    std::vector<float> x (96000, 0.0f);
    std::uint32_t state = 1u;
    for (size_t i = 0; i < 48000; ++i)
    {
        state = state * 1664525u + 1013904223u;
        x[i] = (float (state >> 8) / float (1u << 24) * 2.0f - 1.0f) * 1.8f;
    }
    float recovered[2];
    const float amounts[2] = { 0.0f, 1.0f };
    for (int k = 0; k < 2; ++k)
    {
        auto s = defaultLimiterSettings();
        s.threshold = -10.0f; // the noise's slow level sits about 6 dB above it
        s.dynRelease = amounts[k];
        s.lfAttack = 0.0f;
        auto limiter = makeLimiter (fs, s);
        const auto out = run (limiter, x, x);
        recovered[k] = out.grDb[48000 + 4800]; // 100 ms after the noise stopped
    }
    EXPECT_GT (recovered[1], recovered[0] + 3.0f) << recovered[0] << " " << recovered[1];
}

// The fourth-order Linkwitz-Riley split sums flat: with no reduction a tone at the crossover keeps its level.
TEST (Limiter, lfSplitSumsFlatAtTheCrossover)
{
    const double fs = 48000.0;
    auto s = defaultLimiterSettings();
    s.lfAttack = 1.0f; // crossover at 120 Hz
    auto limiter = makeLimiter (fs, s);
    const auto x = dsptest::sine (48000, 120.0, fs, 0.5);
    const auto out = run (limiter, x, x);
    EXPECT_NEAR (dsptest::peakOf (out.left, 24000), 0.5f, 0.003f);
    EXPECT_EQ (out.grDb.back(), 0.0f);
}

// Far over full scale with a slow attack the clip alone does the work and must still not round past the
// ceiling.
TEST (Limiter, safetyClipHoldsExtremeOvershoots)
{
    auto s = defaultLimiterSettings();
    s.attackMs = 100.0f;
    for (float lfAttack : { 0.0f, 0.2f })
        for (float ceilingDb : { -0.1f, -1.0f, -3.0f, -12.3f })
        {
            s.lfAttack = lfAttack;
            s.ceiling = ceilingDb;
            auto limiter = makeLimiter (48000.0, s);
            std::vector<float> x (400, 0.0f), y (400, 0.0f);
            const float levels[] = { 1.0e3f, 1.0e6f, 3.0e9f, 1.01f, 3.0e38f, -250.0f };
            for (size_t i = 0; i < 6; ++i)
            {
                x[10 + 7 * i] = levels[i];
                y[10 + 7 * i] = -levels[i] * 0.999f;
            }
            const auto out = run (limiter, x, y);
            EXPECT_LE (out.peak(), dbToGain (ceilingDb)) << ceilingDb << " dB, LF-Attack " << lfAttack;
        }
}

// The limiter is judged by this: with the safety clip on no output sample passes the ceiling, whatever the
// signal, rate, true-peak mode or the settings that let the gain lag behind the peaks.
TEST (Limiter, tortureSetNeverPassesTheCeiling)
{
    struct Variant
    {
        const char* what;
        void (*apply) (Limiter::Settings&);
    };
    const Variant variants[] = {
        { "defaults, true peak OFF", [] (Limiter::Settings& s) { s.truePeakMode = 0; } },
        { "defaults, true peak 2x", [] (Limiter::Settings&) {} },
        { "defaults, true peak 4x", [] (Limiter::Settings& s) { s.truePeakMode = 2; } },
        { "LF split off, true peak OFF",
          [] (Limiter::Settings& s)
          {
              s.lfAttack = 0.0f;
              s.truePeakMode = 0;
          } },
        { "LF split off, true peak 2x", [] (Limiter::Settings& s) { s.lfAttack = 0.0f; } },
        { "LF split off, true peak 4x",
          [] (Limiter::Settings& s)
          {
              s.lfAttack = 0.0f;
              s.truePeakMode = 2;
          } },
        { "LF split at 120 Hz", [] (Limiter::Settings& s) { s.lfAttack = 1.0f; } },
        { "slow attack, fast release",
          [] (Limiter::Settings& s)
          {
              s.attackMs = 10.0f;
              s.releaseMs = 1.0f;
          } },
        { "trim +3 dB, ceiling -0.1 dB, 4x",
          [] (Limiter::Settings& s)
          {
              s.outputDb = 3.0f;
              s.ceiling = -0.1f;
              s.truePeakMode = 2;
          } },
        { "threshold -12 dB, full dynamic release",
          [] (Limiter::Settings& s)
          {
              s.threshold = -12.0f;
              s.dynRelease = 1.0f;
          } },
    };
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        const auto signals = torture::makeSet (fs, 0.3);
        for (const auto& v : variants)
        {
            auto s = defaultLimiterSettings();
            v.apply (s);
            const float ceiling = dbToGain (s.ceiling);
            for (const auto& sig : signals)
            {
                auto limiter = makeLimiter (fs, s);
                const auto out = run (limiter, sig.left, sig.right);
                EXPECT_LE (out.peak(), ceiling) << sig.name << " at " << fs << " Hz, " << v.what;
            }
        }
    }
}

// The true-peak guard touches only what would pass the ceiling. With the threshold 5 dB under the ceiling the
// limiter holds loud programme far below it, so with true-peak detection and the safety clip on the output is the
// output with the clip off (which also switches the guard off), bit for bit, in every mode and at every rate.
TEST (Limiter, guardLeavesWhatStaysUnderTheCeilingBitForBit)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int mode : { 1, 2 })
        {
            auto s = defaultLimiterSettings();
            s.threshold = s.ceiling - 5.0f;
            s.truePeakMode = mode;
            const auto input = torture::loudProgramme (fs);
            auto guarded = makeLimiter (fs, s);
            s.safeClip = false;
            auto plain = makeLimiter (fs, s);
            const auto a = run (guarded, input.left, input.right), b = run (plain, input.left, input.right);
            ASSERT_GT (dsptest::peakOf (b.grDb), 6.0f) << "the limiter works";
            for (size_t i = 0; i < a.left.size(); ++i)
            {
                ASSERT_EQ (a.left[i], b.left[i]) << fs << " Hz, mode " << mode << ", sample " << i;
                ASSERT_EQ (a.right[i], b.right[i]) << fs << " Hz, mode " << mode << ", sample " << i;
            }
            EXPECT_EQ (dsptest::peakOf (a.clipDb), 0.0f);
        }
}
