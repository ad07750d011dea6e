#pragma once

#include "dsp/math/Lanes.h"

// The natural logarithm and exponential over four float lanes at once (SSE2 on x86-64 with the vector
// extensions), for the dynamics stages' per-sample level conversions. The polynomials are Cephes' logf and
// expf; both stay within 2 ulp of the exact result over the ranges the stages use (tests sweep them).
struct VectorMath
{
    using Lanes = lanes::Float4;
    using IntLanes = lanes::Int4;

    // ln(x) for positive normal x; the stages clamp levels to at least 1e-24 before they take one.
    static Lanes log (Lanes x) noexcept
    {
        // x = m 2^e with m in [sqrt(1/2), sqrt(2)), so that ln(m) comes from a polynomial in m - 1 near 0.
        const IntLanes bits = lanes::bitCast<IntLanes> (x);
        IntLanes e = (bits >> 23) - 127;
        Lanes m = lanes::bitCast<Lanes> ((bits & 0x007fffff) | 0x3f800000); // in [1, 2)
        const IntLanes high = m > kSqrt2;                                   // -1 where true
        m = lanes::select (high, m * 0.5f, m);
        e -= high;

        const Lanes f = m - 1.0f;
        const Lanes z = f * f;
        Lanes y = 7.0376836292e-2f * f - 1.1514610310e-1f;
        y = y * f + 1.1676998740e-1f;
        y = y * f - 1.2420140846e-1f;
        y = y * f + 1.4249322787e-1f;
        y = y * f - 1.6668057665e-1f;
        y = y * f + 2.0000714765e-1f;
        y = y * f - 2.4999993993e-1f;
        y = y * f + 3.3333331174e-1f;
        y = y * f * z;

        // ln 2 in two parts, the first exact in few bits, so e ln 2 adds without rounding away f's bits.
        const Lanes fe = lanes::convert<Lanes> (e);
        y += fe * kLn2Low;
        y -= 0.5f * z;
        return f + y + fe * kLn2High;
    }

    // e^x for x in [-87, 88] (clamped to it): from 1.6e-38 to 1.7e38, normal floats throughout.
    static Lanes exp (Lanes x) noexcept
    {
        x = lanes::select (x < -87.0f, lanes::broadcast<Lanes> (-87.0f), x);
        x = lanes::select (x > 88.0f, lanes::broadcast<Lanes> (88.0f), x);

        // x = n ln 2 + r with |r| <= ln 2 / 2; n rounded to nearest through floor(x / ln 2 + 1/2).
        const Lanes t = x * kLog2e + 0.5f;
        IntLanes n = lanes::convert<IntLanes> (t); // truncates toward zero
        n += (lanes::convert<Lanes> (n) > t);      // -1 where truncation rounded up
        const Lanes fn = lanes::convert<Lanes> (n);
        const Lanes r = x - fn * kLn2High - fn * kLn2Low;

        const Lanes z = r * r;
        Lanes y = 1.9875691500e-4f * r + 1.3981999507e-3f;
        y = y * r + 8.3334519073e-3f;
        y = y * r + 4.1665795894e-2f;
        y = y * r + 1.6666665459e-1f;
        y = y * r + 5.0000001201e-1f;
        y = y * z + r + 1.0f;

        const Lanes twoToN = lanes::bitCast<Lanes> ((n + 127) << 23);
        return y * twoToN;
    }

private:
    static constexpr float kSqrt2 = 1.41421356f;
    static constexpr float kLog2e = 1.44269504088896341f;
    static constexpr float kLn2High = 0.693359375f;
    static constexpr float kLn2Low = -2.12194440e-4f;
};
