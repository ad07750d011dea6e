// The true-peak guard on its own, fed as the limiter feeds it: a piece of output and the samples predicted to
// follow. Its output is judged by the ideal reconstruction and libebur128, never by its own estimator.
#include "dsp/stages/limiter/TruePeakGuard.h"
#include "support/DspTestSupport.h"
#include "support/IdealReconstruction.h"
#include "support/TruePeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000.0;
constexpr float kCeiling = 0.8f;

struct Run
{
    std::vector<float> out;  // left; the right is the same
    std::vector<float> dips; // dB per sample
};

// The whole signal through the guard in pieces of `piece` samples; what it is told follows each piece is the
// signal itself (a perfect prediction), or the signal 20 % quieter (a prediction that the limiter's later
// reduction makes wrong).
Run guarded (const std::vector<float>& x, int piece, float predictionScale = 1.0f)
{
    TruePeakGuard guard;
    guard.prepare (kRate);
    guard.setCeiling (kCeiling);
    const int ahead = guard.samplesAhead();
    std::vector<float> padded (x);
    padded.resize (x.size() + (size_t) ahead, 0.0f);
    Run run{ std::vector<float> (x.size()), std::vector<float> (x.size()) };
    for (int start = 0; start < (int) x.size(); start += piece)
    {
        const int n = std::min (piece, (int) x.size() - start);
        std::vector<float> l (x.begin() + start, x.begin() + start + n), r = l;
        std::vector<float> aheadL (padded.begin() + start + n, padded.begin() + start + n + ahead);
        for (auto& a : aheadL)
            a *= predictionScale;
        auto aheadR = aheadL;
        guard.process (l.data(), r.data(), n, aheadL.data(), aheadR.data(), run.dips.data() + start);
        guard.remember (l.data(), r.data(), n);
        std::copy (l.begin(), l.end(), run.out.begin() + start);
    }
    return run;
}

// A tone whose peaks fall between samples, held under the ceiling, then 2 dB over it for 50 ms. The level moves
// over 2 ms (a raised cosine), so the tone stays a line in the spectrum, below 20 kHz.
std::vector<float> toneStepping (double cyclesPerSample, double phase)
{
    constexpr double kLow = 0.7, kHigh = 1.27;
    constexpr int kRise = 96;
    std::vector<float> x (9600);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double up = std::clamp ((double (i) - 3000.0) / kRise, 0.0, 1.0);
        const double down = std::clamp ((double (i) - 5400.0) / kRise, 0.0, 1.0);
        const double shape = 0.5 - 0.5 * std::cos (kPi * (up - down));
        const double level = kLow + (kHigh - kLow) * shape;
        x[i] = float (level * kCeiling * std::sin (2.0 * kPi * cyclesPerSample * double (i) + phase));
    }
    return x;
}

double overCeilingDb (double peak)
{
    return 20.0 * std::log10 (peak / kCeiling);
}
} // namespace

// Whatever the piece size and however wrong the prediction, the reconstruction of the output stays under the
// ceiling (a hair over at most where a wrong prediction had it dip too late), and the samples are touched only
// around the loud part.
TEST (TruePeakGuard, holdsTheReconstructionUnderTheCeiling)
{
    struct Case
    {
        double cyclesPerSample, phase;
        int piece;
        float predictionScale;
        double allowedDb;
    };
    const Case cases[] = {
        { 0.25, kPi / 4.0, 256, 1.0f, 0.0 }, // fs/4 with every peak midway: samples 3 dB under the peaks
        { 0.25, kPi / 4.0, 1, 1.0f, 0.0 },   // a sample at a time: every sample is a piece end
        { 0.25, kPi / 4.0, 37, 0.8f, 0.02 }, // the prediction 20 % low at every piece end
        { 0.1, 0.3, 64, 1.0f, 0.0 },         // 4.8 kHz
        { 0.41, 1.0, 100, 1.0f, 0.0 },       // 19.7 kHz
    };
    for (const auto& c : cases)
    {
        const auto x = toneStepping (c.cyclesPerSample, c.phase);
        const auto run = guarded (x, c.piece, c.predictionScale);
        const auto where = "tone at " + std::to_string (c.cyclesPerSample) + " fs in pieces of "
                           + std::to_string (c.piece) + ", prediction x " + std::to_string (c.predictionScale);
        EXPECT_LE (ideal::peakDb (run.out, run.out) - 20.0 * std::log10 (kCeiling), c.allowedDb) << where;
        EXPECT_LE (truepeak::truePeakDb (run.out, run.out, kRate) - 20.0 * std::log10 (kCeiling), c.allowedDb) << where;
        // Untouched, bit for bit, well before the loud part and well after it.
        for (size_t i = 0; i < x.size(); ++i)
            if (i < 2900 || i > 5600)
            {
                ASSERT_EQ (run.dips[i], 0.0f) << where << " at " << i;
                ASSERT_EQ (run.out[i], x[i]) << where << " at " << i;
            }
    }
}

// A dip is smooth: across a single over it rises and falls over at least 0.2 ms (10 samples at 48 kHz) each side,
// in steps no larger than its depth over the ramp, and it holds flat while the over lasts.
TEST (TruePeakGuard, dipsRiseAndFallOverTheRamp)
{
    auto x = toneStepping (0.25, kPi / 4.0);
    const auto run = guarded (x, 128);
    const float deepest = *std::max_element (run.dips.begin(), run.dips.end());
    // The tone 2.08 dB over the ceiling, and the guard's margin under it.
    EXPECT_NEAR (deepest, overCeilingDb (1.27 * kCeiling) + TruePeakGuard::kMarginDb, 0.05);
    float largestStep = 0.0f;
    for (size_t i = 1; i < run.dips.size(); ++i)
        largestStep = std::max (largestStep, std::abs (run.dips[i] - run.dips[i - 1]));
    EXPECT_LE (largestStep, deepest / 10.0f * 1.05f);
    // Steady in the middle of the loud part: the dip neither ripples nor drifts.
    EXPECT_NEAR (run.dips[4000], overCeilingDb (1.27 * kCeiling) + TruePeakGuard::kMarginDb, 0.01);
    for (size_t i = 4000; i < 5000; ++i)
        ASSERT_NEAR (run.dips[i], run.dips[4000], 1.0e-5) << i;
}
