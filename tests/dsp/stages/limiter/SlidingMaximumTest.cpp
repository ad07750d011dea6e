#include "dsp/stages/limiter/SlidingMaximum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace
{
// A brute-force maximum over the last `size` values as the reference.
float bruteMaximum (const std::vector<float>& x, size_t end, int size)
{
    const size_t begin = end + 1 >= (size_t) size ? end + 1 - (size_t) size : 0;
    return *std::max_element (x.begin() + (long) begin, x.begin() + (long) end + 1);
}
} // namespace

TEST (SlidingMaximum, matchesBruteForceForEveryWindowSize)
{
    std::vector<float> x (3000);
    std::uint32_t state = 12345u;
    for (size_t i = 0; i < x.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        // Runs of equal values and slow ramps alongside noise, so ties and long monotonic stretches occur.
        const float noise = float (state >> 8) / float (1u << 24);
        x[i] = (i / 200) % 3 == 0 ? float ((i / 17) % 5) : (i / 200) % 3 == 1 ? -float (i % 200) : noise;
    }

    for (int size : { 1, 2, 9, 97, 193 })
    {
        SlidingMaximum window;
        window.prepare (size);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (window.push (x[i]), bruteMaximum (x, i, size)) << "size " << size << " at " << i;
    }
}

// The sample counter runs for the life of the plug-in. A 32-bit one overflowed after 2^31 samples
// (12.4 hours at 48 kHz); once wrapped, the age test dropped a peak one sample after it entered.
TEST (SlidingMaximum, holdsPeaksWhileTheCounterCrossesOldLimits)
{
    constexpr int size = 97;
    const std::int64_t limit31 = std::int64_t (1) << 31, limit32 = std::int64_t (1) << 32;

    for (std::int64_t start : { std::int64_t (0), limit31 - 10, limit31 - 1, limit32 - 10, limit31 - size / 2 })
    {
        SlidingMaximum window;
        window.prepare (size);
        window.reset (start);

        // Peaks every 150 samples, each must be held for exactly `size` samples as the counter crosses.
        for (int i = 0; i < 600; ++i)
        {
            const bool peakHere = i % 150 == 5;
            const float w = window.push (peakHere ? 6.0f : 0.0f);
            const int age = (i - 5) % 150;
            const float expected = i >= 5 && age < size ? 6.0f : 0.0f;
            ASSERT_EQ (w, expected) << "start " << start << " sample " << i;
        }
        EXPECT_EQ (window.sampleTime(), start + 600);
    }
}
