#include "dsp/stages/limiter/TruePeakInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// The gain a steady sine of `cycles` per tap sees through the taps first, first + stride, first + 2 stride ...
double sineGain (const TruePeakInterpolator& tp, int first, int stride, double cycles)
{
    std::complex<double> sum;
    for (int i = first, k = 0; i < tp.numCoefficients(); i += stride, ++k)
        sum += double (tp.coefficient (i)) * std::polar (1.0, -2.0 * 3.14159265358979323846 * cycles * k);
    return std::abs (sum);
}

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}
} // namespace

// A few taps of the design, exact, so a change to the window or its length shows by name; the response test
// below says what the taps are for.
TEST (TruePeakInterpolator, filterCheckValues)
{
    struct Case
    {
        int factor, index;
        float value;
    };
    const Case cases[] = {
        { 2, 0, -0.000432f }, { 2, 1, -0.001146f }, { 2, 2, 0.002321f },  { 2, 3, 0.004115f },
        { 2, 15, 0.897852f }, { 2, 16, 0.897852f }, { 4, 31, 0.973953f }, { 4, 32, 0.973953f },
    };
    for (const auto& c : cases)
    {
        TruePeakInterpolator tp;
        tp.setFactor (c.factor);
        EXPECT_EQ (tp.numCoefficients(), 16 * c.factor);
        EXPECT_NEAR (tp.coefficient (c.index), c.value, 1.5e-6f) << "M " << c.factor << " h[" << c.index << "]";
    }
}

// What the filter is for, measured with steady sines. Each phase estimates the signal at its own point between
// two samples, so each must pass the audio band at unity gain: a 0.05 dB ripple reads a sine's peak within
// 0.6 %, and a phase never gains more than that, so it never reads a peak that is not there. The whole
// oversampled filter must keep the images of that band (around the input rate and its multiples) 60 dB down,
// where what leaks through moves a reading by 0.1 % at most. Up to 0.35 of the input rate (15.4 kHz at
// 44.1 kHz) both hold; the band edge, 0.4 of the rate, may read 0.25 dB low with its images 30 dB down.
TEST (TruePeakInterpolator, passbandRippleAndImageRejection)
{
    struct Band
    {
        double edge, worstLossDb, imageRejectionDb; // edge in cycles per input sample
    };
    const Band bands[] = { { 0.35, 0.05, 60.0 }, { 0.4, 0.25, 30.0 } };
    constexpr double kMaxGainDb = 0.05;
    for (int factor : { 2, 4 })
    {
        TruePeakInterpolator tp;
        tp.setFactor (factor);
        for (const auto& band : bands)
        {
            SCOPED_TRACE (testing::Message() << "M " << factor << ", band to " << band.edge << " fs");
            double lowestDb = 0.0, highestDb = -100.0;
            for (double f = 0.0; f <= band.edge; f += 0.001)
            {
                for (int p = 0; p < factor; ++p)
                {
                    const double db = toDb (sineGain (tp, p, factor, f));
                    lowestDb = std::min (lowestDb, db);
                    highestDb = std::max (highestDb, db);
                }
                // The whole filter at the oversampled rate, where f is f / M cycles per tap and unity is M.
                const double wholeDb = toDb (sineGain (tp, 0, 1, f / factor) / factor);
                lowestDb = std::min (lowestDb, wholeDb);
                highestDb = std::max (highestDb, wholeDb);
            }
            EXPECT_GE (lowestDb, -band.worstLossDb);
            EXPECT_LE (highestDb, kMaxGainDb);

            double strongestImageDb = -200.0;
            for (double f = 1.0 - band.edge; f <= factor / 2.0; f += 0.001)
                strongestImageDb = std::max (strongestImageDb, toDb (sineGain (tp, 0, 1, f / factor) / factor));
            EXPECT_LE (strongestImageDb, -band.imageRejectionDb);
        }
    }
}

TEST (TruePeakInterpolator, everyPhaseHasUnityGainAtDc)
{
    for (int factor : { 2, 4 })
    {
        TruePeakInterpolator tp;
        tp.setFactor (factor);
        for (int p = 0; p < factor; ++p)
        {
            double sum = 0.0;
            for (int i = p; i < tp.numCoefficients(); i += factor)
                sum += tp.coefficient (i);
            EXPECT_NEAR (sum, 1.0, 1e-6) << "M " << factor << " phase " << p;
        }
        // A constant input reads as itself once the history is full.
        float peak = 0.0f;
        for (int i = 0; i < 40; ++i)
            peak = tp.push (-0.5f, 0.25f);
        EXPECT_NEAR (peak, 0.5f, 1e-6f);
    }
}

// A full-scale sine at fs/4 with phase 45 degrees has every sample at 0.7071 of its peak; the branches
// see between the samples (1/4 and 3/4 of the interval for 2x, 1/8 ... 7/8 for 4x).
TEST (TruePeakInterpolator, detectorPeakOfSineAtQuarterRate)
{
    struct Case
    {
        int factor;
        float peak;
    };
    for (const auto& c : { Case{ 1, 0.7071f }, Case{ 2, 0.924f }, Case{ 4, 0.981f } })
    {
        TruePeakInterpolator tp;
        tp.setFactor (c.factor);
        float peak = 0.0f;
        for (int i = 0; i < 200; ++i)
        {
            const float x = float (std::sin (3.14159265358979 * (0.5 * i + 0.25)));
            const float p = tp.push (x, -x);
            if (i >= 32)
                peak = std::max (peak, p);
        }
        EXPECT_NEAR (peak, c.peak, 1e-3f) << "M " << c.factor;
    }
}

TEST (TruePeakInterpolator, changingTheFactorKeepsTheHistory)
{
    TruePeakInterpolator tp;
    tp.setFactor (2);
    for (int i = 0; i < 32; ++i)
        tp.push (float (std::sin (3.14159265358979 * (0.5 * i + 0.25))), 0.0f);
    tp.setFactor (4);
    // The very next 4x reading already uses the 2x history: close to the true peak, not to 0.7071.
    EXPECT_GT (tp.push (float (std::sin (3.14159265358979 * (0.5 * 32 + 0.25))), 0.0f), 0.97f);
}

TEST (TruePeakInterpolator, afterAFactorChangeReadsExactlyLikeOneThatHadTheFactorAllAlong)
{
    // Left and right differ, so a history that swapped or mixed the channels would read differently.
    const auto left = [] (int i) { return float (0.9 * std::sin (0.71 * i)); };
    const auto right = [] (int i) { return float (0.5 * std::sin (2.3 * i + 1.0)); };
    TruePeakInterpolator switching, by2, by4;
    switching.setFactor (2);
    by2.setFactor (2);
    by4.setFactor (4);

    int i = 0;
    const auto run = [&] (int samples, const TruePeakInterpolator* reference)
    {
        for (const int end = i + samples; i < end; ++i)
        {
            const float reading = switching.push (left (i), right (i));
            const float expected2 = by2.push (left (i), right (i));
            const float expected4 = by4.push (left (i), right (i));
            if (reference != nullptr)
                ASSERT_EQ (reading, reference == &by2 ? expected2 : expected4) << "sample " << i;
        }
    };
    run (100, &by2);
    switching.setFactor (4);
    run (100, &by4);
    switching.setFactor (1);
    run (30, nullptr);
    switching.setFactor (2);
    run (100, &by2);
    switching.setFactor (4);
    run (100, &by4);
}
