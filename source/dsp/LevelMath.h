#pragma once

#include <algorithm>
#include <cmath>

// The engine's one home for level arithmetic: decibels and gains, loudness, one-pole smoothing and the
// constant-slope ramps of the dynamics stages. Where two forms of the same conversion exist, each keeps the
// exact arithmetic its callers have always used, because their output is pinned bit for bit.
struct LevelMath
{
    // Four floats in one vector register (GCC and Clang vector extensions): the engine puts the left and right
    // channels side by side in lanes 0 and 1. Each lane's arithmetic is that of a plain float.
    using Lanes = float __attribute__ ((vector_size (16)));

    // A non-finite sample counts as silence wherever the engine measures or processes it.
    static float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // Natural logarithms and exponentials: the base-10 forms cost about twice as much per sample.
    static constexpr float kDbPerNeper = 8.6858896380650366f;   // 20 / ln(10)
    static constexpr float kNepersPerDb = 0.11512925464970229f; // ln(10) / 20

    // 10^(dB / 20) per sample, through exp.
    static float dbToGain (float db) noexcept { return std::exp (db * kNepersPerDb); }

    // 10^(dB / 20) for a setting, worked in double: the limiter's ceiling and trim, the compressor's FILL.
    static float settingDbToGain (float db) noexcept { return float (std::pow (10.0, db / 20.0)); }

    // 10^(dB / 20) worked in float, as Auto Level's ride and Level Match's trim are.
    static float dbToGainInFloat (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

    // 20 log10(max(1e-12, amplitude)) per sample, through log: the compressor's and the Dynamic EQ's
    // detectors.
    static float amplitudeToDb (float amplitude) noexcept
    {
        return kDbPerNeper * std::log (std::max (1.0e-12f, amplitude));
    }

    // The same through log2: the limiter's detector and its safety-clip reading.
    static float amplitudeToDbByLog2 (float amplitude) noexcept
    {
        return 6.02059991f * std::log2 (std::max (1.0e-12f, amplitude)); // 20 log10(2)
    }

    // The same through log10: the level meters and Auto Level's published gain.
    static float amplitudeToDbByLog10 (float amplitude) noexcept
    {
        return 20.0f * std::log10 (std::max (1.0e-12f, amplitude));
    }

    // Level of a running mean square as the dB of its root: 20 log10(max(1e-12, sqrt(max(ms, 0)))),
    // taken as 10 log10(max(1e-24, ms)).
    static float meanSquareToDb (float meanSquare) noexcept
    {
        return 0.5f * kDbPerNeper * std::log (std::max (1.0e-24f, meanSquare));
    }

    // Block forms of the per-sample conversions above, for the stages' level passes; out may be in.
    static void amplitudesToDb (const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = amplitudeToDb (in[i]);
    }
    static void amplitudesToDbByLog2 (const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = amplitudeToDbByLog2 (in[i]);
    }
    static void meanSquaresToDb (const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = meanSquareToDb (in[i]);
    }
    static void dbToGains (const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = dbToGain (in[i]);
    }

    // BS.1770 loudness of a K-weighted mean power summed over the channels.
    static double powerToLufs (double power) { return 10.0 * std::log10 (std::max (power, 1e-12)) - 0.691; }

    // One-pole smoothing coefficient for a time constant in seconds, at `rate` updates per second
    // (the sample rate, or the rate of blocks for a per-block smoother).
    static float onePole (double tauSeconds, double rate)
    {
        return float (1.0 - std::exp (-1.0 / (tauSeconds * rate)));
    }

    // One-pole follower with separate coefficients for a rising and a falling input.
    static void follow (float& state, float input, float riseCoeff, float fallCoeff) noexcept
    {
        state += (input - state) * (input > state ? riseCoeff : fallCoeff);
    }

    // Step per sample of a constant-slope ramp that moves `db` dB in `timeMs` (at least `minSeconds`).
    static float rampRate (double db, double timeMs, double minSeconds, double sampleRate) noexcept
    {
        return float (db / std::max (timeMs / 1000.0, minSeconds) / sampleRate);
    }

    // One sample of a gain reduction ramping toward its target: up by at most `upRate`, down by at most
    // `downRate`, never past the target.
    static float rampTowards (float current, float target, float upRate, float downRate) noexcept
    {
        return target > current ? std::min (current + upRate, target) : std::max (current - downRate, target);
    }
};
