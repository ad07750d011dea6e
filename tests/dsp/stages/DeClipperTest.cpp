#include "dsp/StageSettings.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kDelay = DeClipper::kCentreDelay;

// Runs a mono signal through both channels (right = -left) and returns the left output realigned to the
// input, so out[i] belongs to in[i]. The right output is checked to be the mirror image.
std::vector<float> run (const std::vector<float>& in, bool on = true)
{
    auto s = defaultDeClipperSettings();
    s.on = on;
    DeClipper d;
    d.prepare (48000.0);
    d.configure (s);
    std::vector<float> out (in.size(), 0.0f);
    for (size_t i = 0; i < in.size() + kDelay; ++i)
    {
        float l = i < in.size() ? in[i] : 0.0f, r = -l;
        dsptest::processOneSample (d, l, r);
        EXPECT_EQ (r, -l) << "negative clipping is the mirror image, sample " << i;
        if (i >= (size_t) kDelay)
            out[i - kDelay] = l;
    }
    return out;
}

// A sine with a period of `periodSamples`, clipped flat at +-clipAt.
std::vector<float> sine (int length, float amplitude, double periodSamples, float clipAt = 100.0f)
{
    auto x = dsptest::sine (length, 1.0, periodSamples, amplitude);
    for (auto& v : x)
        v = std::clamp (v, -clipAt, clipAt);
    return x;
}

std::vector<float> square (int length, int halfPeriod)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (i / halfPeriod) % 2 == 0 ? 1.0f : -1.0f;
    return x;
}

// Cubic Hermite value through the anchors of a run [first, last], as the stage computes it.
float hermite (const std::vector<float>& x, int first, int last, int i)
{
    const float a0 = x[(size_t) first - 1], a1 = x[(size_t) last + 1];
    const float p0 = x[(size_t) first - 2], p1 = x[(size_t) last + 2];
    const float d = (float) (last - first + 2), t = (float) (i - first + 1) / d;
    const float m0 = (a0 - p0) * d, m1 = (p1 - a1) * d;
    return (2 * t * t * t - 3 * t * t + 1) * a0 + (t * t * t - 2 * t * t + t) * m0 + (3 * t * t - 2 * t * t * t) * a1
           + (t * t * t - t * t) * m1;
}
} // namespace

TEST (DeClipper, ClippedSineIsRestoredOnOneCubicPerRun)
{
    const auto in = sine (2000, 1.5f, 200.0, 1.0f); // runs of about 50 samples at +-1.0
    const auto out = run (in);
    int repairedRuns = 0;
    for (int i = 2; i < (int) in.size() - 2; ++i)
    {
        if (std::abs (in[(size_t) i]) < 1.0f || std::abs (in[(size_t) i - 1]) >= 1.0f)
            continue;
        int last = i;
        while (last + 1 < (int) in.size() && std::abs (in[(size_t) last + 1]) >= 0.97f)
            ++last;
        if (last + 2 >= (int) in.size())
            break;
        int first = i;
        while (std::abs (in[(size_t) first - 1]) >= 0.97f)
            --first;
        float top = 0.0f;
        for (int k = first; k <= last; ++k)
        {
            EXPECT_NEAR (out[(size_t) k], hermite (in, first, last, k), 1e-4f) << k;
            top = std::max (top, std::abs (out[(size_t) k]));
        }
        EXPECT_GT (top, 1.3f) << "the repaired peak rises above full scale";
        ++repairedRuns;
        i = last;
    }
    EXPECT_GE (repairedRuns, 10);
}

TEST (DeClipper, LeavesWhatIsNotFlatClippingUntouched)
{
    struct Case
    {
        const char* name;
        std::vector<float> in;
    };
    std::vector<Case> cases;
    // A loud sine whose top samples differ by 0.01: no flat pair.
    cases.push_back ({ "non-flat peak", { 0.5f, 0.8f, 0.975f, 0.985f, 0.975f, 0.8f, 0.5f, 0.0f } });
    cases.push_back ({ "unclipped sine", sine (1000, 0.96f, 100.0) });
    cases.push_back ({ "isolated sample below 0.999", { 0.5f, 0.5f, 0.998f, 0.5f, 0.5f } });
    // Square waves: 120 Hz and 1 kHz at 48 kHz (half-periods of 200 and 24 samples).
    cases.push_back ({ "square, long half-period", square (2000, 200) });
    cases.push_back ({ "square, short half-period", square (2000, 24) });
    cases.push_back ({ "square, 2-sample half-period", square (500, 2) });
    for (auto& c : cases)
    {
        const auto out = run (c.in);
        for (size_t i = 0; i < c.in.size(); ++i)
            ASSERT_EQ (out[i], c.in[i]) << c.name << " sample " << i;
    }
}

TEST (DeClipper, SingleFullScaleSampleIsRepairedHalfway)
{
    std::vector<float> in (40, 0.5f);
    in[20] = 1.0f;
    const auto out = run (in);
    EXPECT_FLOAT_EQ (out[20], hermite (in, 20, 20, 20));
    EXPECT_FLOAT_EQ (out[20], 0.5f); // flat surroundings: the cubic at t = 0.5 between equal anchors
    EXPECT_EQ (out[19], 0.5f);
}

TEST (DeClipper, RunsLongerThanTheWindowPassUnchangedInFull)
{
    // A rounded bump clipped into a flat top of `runLength` samples.
    for (int runLength : { 100, 121, 122, 180, 249, 300 })
    {
        std::vector<float> in (800, 0.0f);
        const int start = 300;
        for (int k = -20; k < 0; ++k)
            in[(size_t) (start + k)] = 0.5f + 0.02f * (float) (k + 20);
        for (int k = 0; k < runLength; ++k)
            in[(size_t) (start + k)] = 1.0f;
        for (int k = 0; k < 20; ++k)
            in[(size_t) (start + runLength + k)] = 0.88f - 0.02f * (float) k;
        const auto out = run (in);
        int changed = 0;
        for (int k = 0; k < runLength; ++k)
            changed += out[(size_t) (start + k)] != in[(size_t) (start + k)] ? 1 : 0;
        if (runLength <= 121)
            EXPECT_EQ (changed, runLength) << runLength;
        else
            EXPECT_EQ (changed, 0) << runLength;
    }
}

TEST (DeClipper, OffIsAPure128SampleDelay)
{
    const auto in = sine (1000, 1.5f, 200.0, 1.0f);
    auto s = defaultDeClipperSettings();
    s.on = false;
    DeClipper d;
    d.prepare (44100.0);
    d.configure (s);
    for (size_t i = 0; i < in.size(); ++i)
    {
        float l = in[i], r = 0.5f * in[i];
        dsptest::processOneSample (d, l, r);
        const float expected = i >= (size_t) kDelay ? in[i - kDelay] : 0.0f;
        ASSERT_EQ (l, expected) << i;
        ASSERT_EQ (r, 0.5f * expected) << i;
    }
}

namespace
{
// The per-sample search written out plainly (with the whole-run and same-sign-anchor rules), to check the
// stage, which searches each run only once, against it.
float referenceRepair (const std::vector<float>& x, int c)
{
    const float v = x[(size_t) c];
    if (std::abs (v) < 0.97f)
        return v;
    const bool positive = v > 0.0f;
    const auto at = [&x] (int i) { return i >= 0 && i < (int) x.size() ? x[(size_t) i] : 0.0f; };
    const auto clipped = [positive] (float s) { return positive ? s >= 0.97f : s <= -0.97f; };
    int b = 0, f = 0;
    while (b < 128 && clipped (at (c - 1 - b)))
        ++b;
    while (f < 120 && clipped (at (c + 1 + f)))
        ++f;
    const int n = b + f + 1;
    if (clipped (at (c - 1 - b)) || clipped (at (c + 1 + f)) || n > 121)
        return v;
    const bool single = n == 1 && std::abs (v) >= 0.999f;
    bool flat = false;
    for (int i = c - b; i < c + f; ++i)
        flat = flat || std::abs (at (i) - at (i + 1)) <= 0.002f;
    if ((n < 2 && ! single) || (! flat && ! single))
        return v;
    const float a0 = at (c - b - 1), a1 = at (c + f + 1);
    if (positive ? (a0 <= 0.0f || a1 <= 0.0f) : (a0 >= 0.0f || a1 >= 0.0f))
        return v;
    float y = std::clamp (hermite (x, c - b, c + f, c), -2.0f, 2.0f);
    if ((positive && y < 0.0f) || (! positive && y > 0.0f))
        y = 0.0f;
    return y;
}
} // namespace

TEST (DeClipper, MatchesThePlainPerSampleSearchOnRandomClipping)
{
    std::mt19937 rng (42);
    std::uniform_int_distribution<int> runLength (1, 300), gap (1, 200), kind (0, 3);
    std::uniform_real_distribution<float> level (-0.9f, 0.9f);
    std::vector<float> in;
    while (in.size() < 40000)
    {
        for (int k = gap (rng); k > 0; --k)
            in.push_back (level (rng));
        const int shape = kind (rng);
        const float rail = shape == 0 ? -1.0f : 1.0f;
        for (int k = runLength (rng); k > 0; --k) // flat runs, some with a slightly uneven top
            in.push_back (shape == 3 ? rail - 0.01f * (float) (k % 3) : rail);
        if (shape == 2)
            for (int k = runLength (rng); k > 0; --k) // the other rail right after: a square edge
                in.push_back (-rail);
    }
    const auto out = run (in);
    int repaired = 0;
    for (int i = 2; i < (int) in.size() - 130; ++i)
    {
        ASSERT_NEAR (out[(size_t) i], referenceRepair (in, i), 1e-5f) << i;
        repaired += out[(size_t) i] != in[(size_t) i] ? 1 : 0;
    }
    EXPECT_GT (repaired, 500); // the case holds enough repairable runs to mean something
}
