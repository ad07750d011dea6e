#include "dsp/math/LevelMath.h"
#include "dsp/math/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
std::int32_t bitsOf (float x)
{
    std::int32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float floatOf (std::int32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// Distance in units in the last place between two positive floats.
int ulpsApart (float a, float b)
{
    return std::abs (bitsOf (a) - bitsOf (b));
}

// Every 257th float from `from` to `to` (positive, from < to), with both ends.
std::vector<float> sweep (float from, float to)
{
    std::vector<float> xs;
    for (std::int32_t b = bitsOf (from); b < bitsOf (to); b += 257)
        xs.push_back (floatOf (b));
    xs.push_back (to);
    return xs;
}

template <typename F>
std::vector<float> inLanes (const std::vector<float>& xs, F f)
{
    std::vector<float> ys (xs.size());
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        VectorMath::Lanes x = { 1.0f, 1.0f, 1.0f, 1.0f };
        for (size_t j = 0; j < 4 && i + j < xs.size(); ++j)
            x[j] = xs[i + j];
        const auto y = f (x);
        for (size_t j = 0; j < 4 && i + j < xs.size(); ++j)
            ys[i + j] = y[j];
    }
    return ys;
}
} // namespace

// ln(x) against the correctly rounded result over every level the stages take one of: from the mean square
// floor (1e-24) past full scale.
TEST (VectorMath, logStaysWithinTwoUlp)
{
    const auto xs = sweep (1.0e-24f, 1.0e4f);
    const auto ys = inLanes (xs, [] (VectorMath::Lanes x) { return VectorMath::log (x); });
    int worst = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const float exact = float (std::log (double (xs[i])));
        if (exact == 0.0f)
            EXPECT_LT (std::abs (ys[i]), 1.0e-7f) << xs[i];
        else
            worst = std::max (worst, ulpsApart (std::abs (ys[i]), std::abs (exact)));
    }
    EXPECT_LE (worst, 2);
}

// e^x over the range it is built for, and clamped beyond it (the gains never come near either end).
TEST (VectorMath, expStaysWithinTwoUlpAndClampsOutsideItsRange)
{
    for (const auto& [from, to] : { std::pair{ 1.0e-30f, 88.0f }, std::pair{ 1.0e-30f, 87.0f } })
    {
        const bool negative = to == 87.0f;
        const auto xs = sweep (from, to);
        const auto ys = inLanes (xs, [negative] (VectorMath::Lanes x) { return VectorMath::exp (negative ? -x : x); });
        int worst = 0;
        for (size_t i = 0; i < xs.size(); ++i)
            worst = std::max (worst, ulpsApart (ys[i], float (std::exp (negative ? -double (xs[i]) : double (xs[i])))));
        EXPECT_LE (worst, 2) << (negative ? "negative" : "positive");
    }

    const auto clamped = VectorMath::exp (VectorMath::Lanes{ -200.0f, -87.5f, 100.0f, 88.5f });
    EXPECT_EQ (clamped[0], float (std::exp (-87.0)));
    EXPECT_EQ (clamped[1], clamped[0]);
    EXPECT_LE (ulpsApart (clamped[2], float (std::exp (88.0))), 2);
    EXPECT_EQ (clamped[3], clamped[2]);
    for (const float y : { clamped[0], clamped[2] })
        EXPECT_TRUE (std::isnormal (y));
}

// The block forms cover every length, including the last partial group of four, and may work in place.
TEST (VectorMath, blockFormsCoverEveryLengthInPlace)
{
    for (int n = 0; n <= 9; ++n)
    {
        std::vector<float> db (10, 99.0f), gain (10, 99.0f);
        for (int i = 0; i < n; ++i)
            db[(size_t) i] = gain[(size_t) i] = -6.0f * float (i);
        LevelMath::dbToGains (gain.data(), gain.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (gain[(size_t) i], std::pow (10.0, db[(size_t) i] / 20.0), 1.0e-6) << n << ", " << i;
        for (int i = n; i < 10; ++i)
            EXPECT_EQ (gain[(size_t) i], 99.0f) << "written past the block: " << n;

        std::vector<float> back (10, 99.0f);
        LevelMath::amplitudesToDb (gain.data(), back.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (back[(size_t) i], db[(size_t) i], 1.0e-4) << n << ", " << i;
        EXPECT_EQ (back[(size_t) n], 99.0f);
    }

    // Silence reads as the floors: -240 dB for an amplitude, -240 dB for a mean square.
    float zeros[2] = { 0.0f, -0.0f }, out[2];
    LevelMath::amplitudesToDb (zeros, out, 2);
    EXPECT_NEAR (out[0], -240.0f, 1.0e-3f);
    LevelMath::meanSquaresToDb (zeros, out, 2);
    EXPECT_NEAR (out[1], -240.0f, 1.0e-3f);
}
