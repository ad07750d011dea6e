#pragma once

#include "dsp/math/DynamicsLaws.h"
#include "dsp/math/LevelMath.h"

#include <algorithm>

// The detector positions of the compressor and the Dynamic EQ: from a fast peak reading to a slow RMS one,
// each with its RMS time and the fastest attack and release it allows. Both detectors follow the peak with
// the same 20 us rise and 20 ms fall.
struct DetectorPosition
{
    double rmsSeconds;
    float minAttackMs;
    float minReleaseMs;

    static constexpr double kPeakAttackSeconds = 2.0e-5;
    static constexpr double kPeakReleaseSeconds = 0.02;
};

// Both stages' soft knees are at most 12 dB wide: a knee wider than that no longer has a corner to smooth.
inline constexpr float kMaxKneeDb = 12.0f;

// The compressor's "1 PK" to "6 RMS".
// clang-format off
inline constexpr DetectorPosition kCompressorPositions[6] = {
    {0.008, 0.05f, 30.0f}, {0.018, 0.2f, 60.0f}, {0.055, 0.6f, 150.0f},
    {0.12, 1.5f, 300.0f},  {0.26, 3.0f, 500.0f}, {0.5, 6.0f, 800.0f},
};
// clang-format on

// The Dynamic EQ's "1 PK" to "5 RMS"; "AUTO" uses the slowest one.
// clang-format off
inline constexpr DetectorPosition kDynamicEqPositions[5] = {
    {0.008, 0.2f, 20.0f}, {0.018, 0.3f, 40.0f}, {0.055, 0.8f, 120.0f},
    {0.12, 2.0f, 300.0f}, {0.5, 4.0f, 600.0f},
};
// clang-format on

// What a position and the attack and release settings give a detector: its smoothing coefficients and the ramp
// rates of its gain change in dB per sample, with the settings held to the position's fastest times. The gain
// moves `rampDb` per attack or release time.
struct DetectorTiming
{
    DynamicsLaws::DetectorCoefficients detector;
    float effectiveAttackMs = 0.0f;
    float effectiveReleaseMs = 0.0f;
    float attackRate = 0.0f;  // dB per sample
    float releaseRate = 0.0f; // dB per sample

    static DetectorTiming of (const DetectorPosition& position, float attackMs, float releaseMs, double rampDb,
                              double sampleRate) noexcept
    {
        DetectorTiming t;
        t.detector.peakRise = LevelMath::onePole (DetectorPosition::kPeakAttackSeconds, sampleRate);
        t.detector.peakFall = LevelMath::onePole (DetectorPosition::kPeakReleaseSeconds, sampleRate);
        t.detector.meanSquare = LevelMath::onePole (position.rmsSeconds, sampleRate);
        t.effectiveAttackMs = std::max (attackMs, position.minAttackMs);
        t.effectiveReleaseMs = std::max (releaseMs, position.minReleaseMs);
        t.attackRate =
            DynamicsLaws::rampRate (rampDb, t.effectiveAttackMs, DynamicsLaws::kShortestAttackSeconds, sampleRate);
        t.releaseRate =
            DynamicsLaws::rampRate (rampDb, t.effectiveReleaseMs, DynamicsLaws::kShortestReleaseSeconds, sampleRate);
        return t;
    }
};

// The detector's level: its peak and RMS levels in dB blended by the position's RMS weight, from 0 (peak alone)
// to 1 (RMS alone). A side with no weight is not read, so it need not have been converted to dB.
CORVANE_ALWAYS_INLINE float blendPeakAndRms (float peakDb, float rmsDb, float rmsWeight) noexcept
{
    float level = 0.0f;
    if (rmsWeight < 1.0f)
        level += (1.0f - rmsWeight) * peakDb;
    if (rmsWeight > 0.0f)
        level += rmsWeight * rmsDb;
    return level;
}
