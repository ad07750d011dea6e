#pragma once

#include "dsp/math/Lanes.h"

#include <algorithm>

// The laws the dynamics stages share, each written once: the one-pole follower, the peak/RMS detector's step,
// the slowed release, the constant-slope ramps with the floors under their times, and the soft knee. Every stage keeps
// its own order of operations around them, because each stage's output is pinned bit for bit.
namespace DynamicsLaws
{
// The one-pole follower: moves `state` toward `input` by `coefficient` of the distance (LevelMath::onePole gives
// the coefficient for a time constant). Works on plain floats and on lanes alike.
template <typename T, typename Coefficient>
CORVANE_ALWAYS_INLINE void follow (T& state, T input, Coefficient coefficient) noexcept
{
    state += (input - state) * coefficient;
}

// The follower with its own coefficient for a rising and for a falling input.
CORVANE_ALWAYS_INLINE void follow (float& state, float input, float riseCoefficient, float fallCoefficient) noexcept
{
    follow (state, input, input > state ? riseCoefficient : fallCoefficient);
}

// A peak/RMS detector's coefficients: the peak follows with its own rise and fall, the mean square with one
// time constant.
struct DetectorCoefficients
{
    float peakRise = 0.0f;
    float peakFall = 0.0f;
    float meanSquare = 0.0f;
};

// One sample of a peak/RMS detector, from the sample's peak and its mean square over the channels.
CORVANE_ALWAYS_INLINE void detectorStep (float& peak, float& meanSquare, float peakInput, float meanSquareInput,
                                         const DetectorCoefficients& c) noexcept
{
    follow (peak, peakInput, c.peakRise, c.peakFall);
    follow (meanSquare, meanSquareInput, c.meanSquare);
}

// The slowed release: the release rate divided by 1 + maxSlowdown x amount x share, where `amount` is the
// user's control (1 where there is none) and `share` how much of the slow-down the programme calls for now.
CORVANE_ALWAYS_INLINE float slowedRelease (float rate, float maxSlowdown, float amount, float share) noexcept
{
    return rate / (1.0f + maxSlowdown * amount * share);
}

// Ramp times shorter than these are taken as these. The attack's floor lets an attack of 0 still ramp over
// about one sample at 48 kHz rather than jump; the release's keeps a release of 0 from releasing at once.
inline constexpr double kShortestAttackSeconds = 2.0e-5;
inline constexpr double kShortestReleaseSeconds = 0.001;

// Step per sample of a constant-slope ramp that moves `db` dB in `timeMs` (at least `shortestSeconds`).
inline float rampRate (double db, double timeMs, double shortestSeconds, double sampleRate) noexcept
{
    return float (db / std::max (timeMs / 1000.0, shortestSeconds) / sampleRate);
}

// One sample of a gain reduction ramping toward its target at constant slopes: up by at most `upRate`, down by
// at most `downRate`, never past the target.
CORVANE_ALWAYS_INLINE float rampTowards (float current, float target, float upRate, float downRate) noexcept
{
    return target > current ? std::min (current + upRate, target) : std::max (current - downRate, target);
}

// The soft knee. A knee narrower than this is taken as hard: the knee controls move in steps of 0.1 dB, so
// every knee they set is either hard (0) or wider than it.
inline constexpr float kHardKneeBelowDb = 0.05f;

// Where a level x sits against a knee running from kneeStart to kneeEnd: nothing below it, the straight law
// (`line`) from its end, and in between the parabola (`bend`) that joins the two with matching slopes. All three
// are computed beforehand, so a loop over this runs without branches.
CORVANE_ALWAYS_INLINE float softKnee (float x, float kneeStart, float kneeEnd, float line, float bend) noexcept
{
    return x <= kneeStart ? 0.0f : x >= kneeEnd ? line : bend;
}

// The parabola for a distance u past the knee's start, in the two roundings the stages are pinned to: the
// compressor's with its scale (slope / (2 knee)) worked out once per setting, the dynamic EQ's (slope 1)
// dividing by 2 knee on every sample. The two differ in the last bit, so both stay.
CORVANE_ALWAYS_INLINE float kneeBendScaled (float u, float scale) noexcept
{
    return u * u * scale;
}
CORVANE_ALWAYS_INLINE float kneeBendDivided (float u, float knee) noexcept
{
    return u * u / (2.0f * knee);
}
} // namespace DynamicsLaws
