#pragma once

#include "dsp/math/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The engine's one home for level arithmetic: decibels and gains, loudness and one-pole coefficients (the laws
// the dynamics stages run on these are in DynamicsLaws.h). Where two forms of the same conversion exist, each keeps the
// exact arithmetic its callers have always used, because their output is pinned bit for bit.
struct LevelMath
{
    // Four floats side by side (math/Lanes.h): the engine puts the left and right channels in lanes 0 and 1, or
    // works on four samples of one. Each lane's arithmetic is that of a plain float.
    using Lanes = VectorMath::Lanes;

    // A level meter's reading before any signal, and where the published peaks rest.
    static constexpr float kNoLevelDb = -140.0f;
    // Where the stages' slow level followers start: far enough down to count as no programme.
    static constexpr float kRestingLevelDb = -60.0f;
    // An amount (a fraction) below half a percent counts as off, so a control resting near zero costs nothing.
    static constexpr float kAmountOffBelow = 0.005f;

    // A non-finite sample counts as silence wherever the engine measures or processes it.
    static float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // Natural logarithms and exponentials carry the per-sample conversions.
    static constexpr float kDbPerNeper = 8.6858896380650366f;   // 20 / ln(10)
    static constexpr float kNepersPerDb = 0.11512925464970229f; // ln(10) / 20

    // 10^(dB / 20) for a setting, worked in double: the limiter's ceiling and trim, the compressor's FILL.
    static float settingDbToGain (float db) noexcept { return float (std::pow (10.0, db / 20.0)); }

    // 10^(dB / 20) worked in float, as Auto Level's ride and Level Match's trim are.
    static float dbToGainInFloat (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

    // 20 log10(max(1e-12, amplitude)) through log2: the limiter's safety-clip reading.
    static float amplitudeToDbByLog2 (float amplitude) noexcept
    {
        return 6.02059991f * std::log2 (std::max (1.0e-12f, amplitude)); // 20 log10(2)
    }

    // 20 log10(max(1e-12, amplitude)) through log, one at a time: the level meters' readings and Auto Level's
    // published gain.
    static float amplitudeToDb (float amplitude) noexcept
    {
        return kDbPerNeper * std::log (std::max (1.0e-12f, amplitude));
    }

    // The stages' per-sample conversions, over a block four samples at a time (out may be in), within a few ulp
    // of the exact results.
    // 20 log10(max(1e-12, amplitude)): the detectors' levels.
    static void amplitudesToDb (const float* in, float* out, int n) noexcept
    {
        inLanes (in, out, n, [] (Lanes a) { return kDbPerNeper * VectorMath::log (atLeast (a, 1.0e-12f)); });
    }
    // The dB of the root of a running mean square: 20 log10(max(1e-12, sqrt(max(ms, 0)))), taken as
    // 10 log10(max(1e-24, ms)).
    static void meanSquaresToDb (const float* in, float* out, int n) noexcept
    {
        inLanes (in, out, n, [] (Lanes ms) { return 0.5f * kDbPerNeper * VectorMath::log (atLeast (ms, 1.0e-24f)); });
    }
    // 10^(dB / 20): the stages' gains. Four gains of 0 dB, a stage at rest, are taken as the exact 1 they give.
    static void dbToGains (const float* in, float* out, int n) noexcept
    {
        inLanes (in, out, n,
                 [] (Lanes db)
                 {
                     // All four lanes' comparison masks set, tested as two 64-bit halves.
                     const auto zero = lanes::bitCast<lanes::Int64x2> (db == 0.0f);
                     if ((zero[0] & zero[1]) == -1)
                         return Lanes{ 1.0f, 1.0f, 1.0f, 1.0f };
                     return VectorMath::exp (db * kNepersPerDb);
                 });
    }

    // BS.1770 loudness of a K-weighted mean power summed over the channels.
    static double powerToLufs (double power) { return 10.0 * std::log10 (std::max (power, 1e-12)) - 0.691; }

    // One-pole smoothing coefficient for a time constant in seconds, at `rate` updates per second
    // (the sample rate, or the rate of blocks for a per-block smoother).
    static float onePole (double tauSeconds, double rate)
    {
        return float (1.0 - std::exp (-1.0 / (tauSeconds * rate)));
    }

    // 20 log10(amplitude) worked in double, minus infinity for silence: the tools' measurements.
    static double amplitudeToDbInDouble (double amplitude) noexcept
    {
        return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -std::numeric_limits<double>::infinity();
    }

private:
    static Lanes atLeast (Lanes x, float floor) noexcept
    {
        return lanes::select (x < floor, lanes::broadcast<Lanes> (floor), x);
    }

    // Runs f over in, four floats at a time; a last partial group is padded with ones.
    template <typename F>
    static void inLanes (const float* in, float* out, int n, F f) noexcept
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            Lanes x;
            std::memcpy (&x, in + i, sizeof x);
            x = f (x);
            std::memcpy (out + i, &x, sizeof x);
        }
        if (i == n)
            return;
        Lanes x = { 1.0f, 1.0f, 1.0f, 1.0f };
        for (int j = 0; i + j < n; ++j)
            x[j] = in[i + j];
        x = f (x);
        for (int j = 0; i + j < n; ++j)
            out[i + j] = x[j];
    }
};
