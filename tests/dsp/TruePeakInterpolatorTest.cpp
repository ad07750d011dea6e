#include "dsp/TruePeakInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (TruePeakInterpolator, filterCheckValues)
{
    struct Case
    {
        int factor, index;
        float value;
    };
    const Case cases[] = {
        { 2, 0, -0.000432f }, { 2, 1, -0.001146f }, { 2, 2, 0.002321f }, { 2, 3, 0.004115f },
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
    for (const auto& c : { Case { 1, 0.7071f }, Case { 2, 0.924f }, Case { 4, 0.981f } })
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
