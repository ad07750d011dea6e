#include "dsp/filters/KWeighting.h"
#include "dsp/meters/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Stereo test programme: a sine or pink-ish noise stepping through (level dBFS, seconds) segments.
// Sine levels are peak levels; noise levels are roughly RMS levels.
class Programme
{
public:
    enum class Kind
    {
        sine,
        noise
    };

    struct Segment
    {
        double dbfs, seconds;
    };

    Programme (Kind k, double frequencyHz, std::vector<Segment> s)
        : kind (k), frequency (frequencyHz), segments (std::move (s))
    {
    }

    double durationSeconds() const
    {
        double total = 0.0;
        for (auto& s : segments)
            total += s.seconds;
        return total;
    }

    // Fills interleaved stereo frames for sample rate fs, continuing where the last call stopped.
    void generate (double fs, float* interleaved, int frames)
    {
        // The oscillator turns a unit phasor; restarting it from the exact phase every call keeps it precise.
        const double phase = kTwoPi * frequency * double (sampleIndex) / fs;
        double re = std::cos (phase), im = std::sin (phase);
        const double stepRe = std::cos (kTwoPi * frequency / fs), stepIm = std::sin (kTwoPi * frequency / fs);
        for (int i = 0; i < frames; ++i, ++sampleIndex)
        {
            const double amplitude = amplitudeAt (double (sampleIndex) / fs);
            if (kind == Kind::sine)
            {
                const float x = float (amplitude * im);
                interleaved[2 * i] = x;
                interleaved[2 * i + 1] = x;
                const double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
            else
            {
                interleaved[2 * i] = float (amplitude * left.next (random));
                interleaved[2 * i + 1] = float (amplitude * right.next (random));
            }
        }
    }

private:
    // Sum of three one-pole filtered white noises, about -3 dB per octave over the audio band.
    struct Pink
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;

        template <typename Random>
        double next (Random& random)
        {
            const double w = random();
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            return 0.25 * (b0 + b1 + b2 + w * 0.1848);
        }
    };

    // Deterministic uniform noise in [-1, 1) (xorshift64).
    struct Random
    {
        uint64_t state = 0x9E3779B97F4A7C15ull;
        double operator()()
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return double (state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
        }
    };

    double amplitudeAt (double t)
    {
        double dbfs = segments.back().dbfs;
        for (auto& s : segments)
        {
            if (t < s.seconds)
            {
                dbfs = s.dbfs;
                break;
            }
            t -= s.seconds;
        }
        if (dbfs != cachedDbfs)
        {
            cachedDbfs = dbfs;
            cachedAmplitude = std::pow (10.0, dbfs / 20.0);
        }
        return cachedAmplitude;
    }

    Kind kind;
    double frequency;
    std::vector<Segment> segments;
    int64_t sampleIndex = 0;
    double cachedDbfs = 1.0, cachedAmplitude = 1.0;
    Random random;
    Pink left, right;
};

// Our high-pass numerator is 1, -2, 1 divided by a0, where libebur128 (like the standard's 48 kHz table) keeps
// it undivided: the same filter scaled by b0, so every reading of ours sits exactly 20 log10(b0) below the
// reference's, at any rate and on any programme.
double dividedHighPassOffsetDb (double fs)
{
    return 20.0 * std::log10 (KWeighting::highPassDesign (fs).b0);
}

// Short-term is the mean of the last 30 overlapping 400 ms block powers, i.e. the 100 ms slice powers
// p[k] (k = 0 newest) weighted c[k] / 120 with c = 1, 2, 3, 4 ... 4, 3, 2, 1 over 33 slices, where the
// standard's 3 s window weights the newest 30 slices 1 / 30 each. The difference takes 0.05 of weight from
// the newest 300 ms and puts it on the 300 ms just before the 3 s window, so with pmin and pmax the extreme
// slice powers over those 3.3 s both ratios ours / standard and standard / ours stay within
// 1 + 0.05 (pmax / pmin - 1). A steady programme therefore agrees exactly; a 13 dB step can differ by 2.9 dB.
double shortTermBoundDb (const std::deque<double>& slicePowers)
{
    const auto [lo, hi] = std::minmax_element (slicePowers.begin(), slicePowers.end());
    return 10.0 * std::log10 (1.0 + 0.05 * (*hi / *lo - 1.0));
}

struct Ebur128Deleter
{
    void operator() (ebur128_state* s) const { ebur128_destroy (&s); }
};
using Reference = std::unique_ptr<ebur128_state, Ebur128Deleter>;

struct Agreement
{
    double worstMomentary = 0.0, worstIntegrated = 0.0, worstShortTermExcess = -1.0;
    double finalIntegrated = -120.0;
};

// Feeds the programme to our meter and to libebur128 and checks every 100 ms reading.
Agreement compareWithReference (double fs, Programme programme)
{
    LoudnessMeter meter;
    meter.prepare (fs);
    Reference ref (ebur128_init (2, (unsigned long) fs, EBUR128_MODE_S | EBUR128_MODE_I));

    const double offset = dividedHighPassOffsetDb (fs);
    const int hop = meter.hopSamples();
    const int hops = int (programme.durationSeconds() * fs) / hop;
    std::vector<float> chunk (size_t (2 * hop));
    std::deque<double> slices;
    Agreement result;

    for (int h = 1; h <= hops; ++h)
    {
        programme.generate (fs, chunk.data(), hop);
        for (int i = 0; i < hop; ++i)
            meter.addSample (chunk[size_t (2 * i)], chunk[size_t (2 * i + 1)]);
        ebur128_add_frames_float (ref.get(), chunk.data(), size_t (hop));

        double slice = 0.0;
        ebur128_loudness_window (ref.get(), 100, &slice);
        slices.push_back (std::pow (10.0, (slice + 0.691) / 10.0));
        if (slices.size() > 33)
            slices.pop_front();

        if (h < 4)
            continue;
        double refMomentary = 0.0, refIntegrated = 0.0, refShortTerm = 0.0;
        ebur128_loudness_momentary (ref.get(), &refMomentary);
        ebur128_loudness_global (ref.get(), &refIntegrated);
        ebur128_loudness_shortterm (ref.get(), &refShortTerm);

        result.worstMomentary = std::max (result.worstMomentary, std::abs (meter.momentary() - refMomentary - offset));
        if (std::isfinite (refIntegrated))
            result.worstIntegrated =
                std::max (result.worstIntegrated, std::abs (meter.integrated() - refIntegrated - offset));
        else
            EXPECT_EQ (meter.integrated(), -120.0f);

        if (slices.size() == 33)
        {
            const double excess = std::abs (meter.shortTerm() - refShortTerm - offset) - shortTermBoundDb (slices);
            result.worstShortTermExcess = std::max (result.worstShortTermExcess, excess);
        }
    }
    result.finalIntegrated = meter.integrated();
    return result;
}

struct ReferenceCase
{
    const char* name;
    Programme::Kind kind;
    double frequency;
    std::vector<Programme::Segment> segments;
    double expectedIntegrated;  // with the undivided high-pass, +-0.1 LU; NAN when not stated
    bool longProgramme = false; // gating is rate independent, so these run at 44.1 and 48 kHz only
};

const std::vector<ReferenceCase> referenceCases = {
    { "1 kHz -20 dBFS", Programme::Kind::sine, 1000.0, { { -20.0, 3.6 } }, -20.0 },
    { "1 kHz -23 dBFS", Programme::Kind::sine, 1000.0, { { -23.0, 3.6 } }, -23.0 },
    { "997 Hz -20 dBFS", Programme::Kind::sine, 997.0, { { -20.0, 3.6 } }, NAN },
    { "997 Hz -23 dBFS", Programme::Kind::sine, 997.0, { { -23.0, 3.6 } }, NAN },
    { "gating -36/-23/-36",
      Programme::Kind::sine,
      1000.0,
      { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } },
      -23.0,
      true },
    { "gating -72/-36/-23/-36/-72",
      Programme::Kind::sine,
      1000.0,
      { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 20.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } },
      -23.0,
      true },
    { "noise -30 dBFS", Programme::Kind::noise, 0.0, { { -30.0, 3.6 } }, NAN },
    { "noise -18 dBFS", Programme::Kind::noise, 0.0, { { -18.0, 3.6 } }, NAN },
    { "noise -8 dBFS", Programme::Kind::noise, 0.0, { { -8.0, 3.6 } }, NAN },
};
} // namespace

class LoudnessMeterReference : public testing::TestWithParam<double>
{
};

TEST_P (LoudnessMeterReference, agreesWithLibebur128)
{
    const double fs = GetParam();
    // A scale of the numerator and nothing else: slightly low, never by more than 0.05 dB.
    EXPECT_LT (dividedHighPassOffsetDb (fs), 0.0);
    EXPECT_GT (dividedHighPassOffsetDb (fs), -0.05);
    const auto hp = KWeighting::highPassDesign (fs);
    EXPECT_DOUBLE_EQ (hp.b1, -2.0 * hp.b0);
    EXPECT_DOUBLE_EQ (hp.b2, hp.b0);
    for (auto& c : referenceCases)
    {
        if (c.longProgramme && fs > 48000.0)
            continue;
        SCOPED_TRACE (testing::Message() << c.name << " at " << fs << " Hz");
        const auto result = compareWithReference (fs, Programme (c.kind, c.frequency, c.segments));
        EXPECT_LE (result.worstMomentary, 0.01);
        EXPECT_LE (result.worstIntegrated, 0.01);
        EXPECT_LE (result.worstShortTermExcess, 0.01);
        if (! std::isnan (c.expectedIntegrated))
            EXPECT_NEAR (result.finalIntegrated, c.expectedIntegrated + dividedHighPassOffsetDb (fs), 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, LoudnessMeterReference, testing::Values (44100.0, 48000.0, 96000.0));

TEST (LoudnessMeter, kWeightingCoefficientsAt48k)
{
    const auto shelf = KWeighting::highShelfDesign (48000.0);
    const auto hp = KWeighting::highPassDesign (48000.0);
    const double expected[2][5] = { { 1.5351248596, -2.6916961894, 1.1983928109, -1.6906592932, 0.7324807742 },
                                    { 0.9950299263, -1.9900598526, 0.9950299263, -1.9900474548, 0.9900722504 } };
    const KWeighting::Design* designs[2] = { &shelf, &hp };
    for (int f = 0; f < 2; ++f)
    {
        const auto& d = *designs[f];
        const double got[5] = { d.b0, d.b1, d.b2, d.a1, d.a2 };
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (got[i], expected[f][i], 1e-9) << "filter " << f << " coefficient " << i;
    }
}

TEST (LoudnessMeter, sine997HzReadsMinus20Point04)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    for (int i = 0; i < 48000; ++i)
    {
        const float x = float (0.1 * std::sin (kTwoPi * 997.0 * i / 48000.0));
        meter.addSample (x, x);
    }
    EXPECT_NEAR (meter.momentary(), -20.04, 0.005);
}

TEST (LoudnessMeter, silenceReadings)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    auto feedSilence = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
            meter.addSample (0.0f, 0.0f);
    };

    feedSilence (4799);
    EXPECT_EQ (meter.momentary(), -120.0f);
    feedSilence (1);
    EXPECT_NEAR (meter.momentary(), -120.691, 1e-4);

    // The first block closes at 400 ms; short-term needs 15 blocks, i.e. 1.8 s.
    feedSilence (int (1.8 * 48000) - 4800 - 1);
    EXPECT_EQ (meter.shortTerm(), -120.0f);
    feedSilence (1);
    EXPECT_NEAR (meter.shortTerm(), -120.691, 1e-4);
    EXPECT_EQ (meter.integrated(), -120.0f);
}

TEST (LoudnessMeter, sizesAtLowRates)
{
    struct Case
    {
        double fs;
        int window, hop;
    };
    for (auto c : { Case{ 8000.0, 3200, 800 }, Case{ 500.0, 256, 50 }, Case{ 48000.0, 19200, 4800 } })
    {
        LoudnessMeter meter;
        meter.prepare (c.fs);
        EXPECT_EQ (meter.windowSamples(), c.window) << c.fs;
        EXPECT_EQ (meter.hopSamples(), c.hop) << c.fs;
    }
}

TEST (LoudnessMeter, resetIntegratedRestartsOnlyTheIntegratedReading)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    auto feed = [&] (double amplitude, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = float (amplitude * std::sin (kTwoPi * 1000.0 * i / 48000.0));
            meter.addSample (x, x);
        }
    };

    feed (0.1, 2 * 48000);
    ASSERT_NEAR (meter.integrated(), -20.04, 0.01);
    feed (0.0001, 19200); // -80 LUFS, long enough to leave the 400 ms window
    const float momentary = meter.momentary();
    const float shortTerm = meter.shortTerm();

    meter.resetIntegrated();
    EXPECT_EQ (meter.integrated(), -120.0f);
    EXPECT_EQ (meter.momentary(), momentary);
    EXPECT_EQ (meter.shortTerm(), shortTerm);

    // Blocks below -70 LUFS do not bring the reading back; the next louder block does.
    feed (0.0001, 4800 * 5);
    EXPECT_EQ (meter.integrated(), -120.0f);
    feed (0.1, 4800);
    EXPECT_GT (meter.integrated(), -70.0f);
}
