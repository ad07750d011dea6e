#pragma once

#include <algorithm>
#include <cmath>

// Level and smoothing helpers shared by the detectors of the dynamic EQ, the compressor and the limiter.
struct DetectorMath
{
    // One-pole smoothing coefficient for a time constant in seconds.
    static float onePole (double tauSeconds, double sampleRate)
    {
        return float (1.0 - std::exp (-1.0 / (tauSeconds * sampleRate)));
    }

    // Natural logarithms and exponentials: the base-10 forms cost about twice as much per sample.
    static constexpr float kDbPerNeper = 8.6858896380650366f;   // 20 / ln(10)
    static constexpr float kNepersPerDb = 0.11512925464970229f; // ln(10) / 20

    // 20 log10(max(1e-12, amplitude)).
    static float amplitudeToDb (float amplitude) noexcept
    {
        return kDbPerNeper * std::log (std::max (1.0e-12f, amplitude));
    }

    // Level of a running mean square as the dB of its root: 20 log10(max(1e-12, sqrt(max(ms, 0)))),
    // taken as 10 log10(max(1e-24, ms)).
    static float meanSquareToDb (float meanSquare) noexcept
    {
        return 0.5f * kDbPerNeper * std::log (std::max (1.0e-24f, meanSquare));
    }

    static float dbToGain (float db) noexcept { return std::exp (db * kNepersPerDb); }

    // dbToGain that recomputes only when the dB value changed since the last call; gains hold still
    // for most samples (no reduction, or a settled one).
    struct GainFromDb
    {
        float db = 0.0f;
        float gain = 1.0f;

        float operator() (float newDb) noexcept
        {
            if (newDb != db)
            {
                db = newDb;
                gain = dbToGain (newDb);
            }
            return gain;
        }
    };

    // One-pole follower with separate coefficients for a rising and a falling input.
    static void follow (float& state, float input, float riseCoeff, float fallCoeff) noexcept
    {
        state += (input - state) * (input > state ? riseCoeff : fallCoeff);
    }
};
