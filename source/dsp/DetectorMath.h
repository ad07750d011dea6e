#pragma once

#include <algorithm>
#include <cmath>

// Level and smoothing helpers shared by the detectors of the dynamic EQ and the compressor.
struct DetectorMath
{
    // One-pole smoothing coefficient for a time constant in seconds.
    static float onePole (double tauSeconds, double sampleRate)
    {
        return float (1.0 - std::exp (-1.0 / (tauSeconds * sampleRate)));
    }

    static float amplitudeToDb (float amplitude) noexcept
    {
        return 20.0f * std::log10 (std::max (1.0e-12f, amplitude));
    }

    // Level of a running mean square, as the dB of its root.
    static float meanSquareToDb (float meanSquare) noexcept
    {
        return amplitudeToDb (std::sqrt (std::max (meanSquare, 0.0f)));
    }

    static float dbToGain (float db) noexcept
    {
        constexpr float kNepersPerDb = 0.11512925464970229f; // ln(10) / 20
        return std::exp (db * kNepersPerDb);
    }

    // One-pole follower with separate coefficients for a rising and a falling input.
    static void follow (float& state, float input, float riseCoeff, float fallCoeff) noexcept
    {
        state += (input - state) * (input > state ? riseCoeff : fallCoeff);
    }
};
