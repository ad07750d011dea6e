#include "dsp/DynamicEq.h"

#include "dsp/DetectorPosition.h"
#include "dsp/StageSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
// Attack and release are the times of a full swing of the band's gain, from -12 to +12 dB.
constexpr double kRampDb = 24.0;
// The full gain change is reached this far beyond the threshold.
constexpr float kFullGainDistanceDb = 12.0f;
// The slow level is judged over a span centred on the threshold: AUTO's blend and auto release move from
// nothing 12 dB below it to fully 12 dB above it.
constexpr float kSlowLevelSpanDb = 24.0f;

// Where the slow level sits in that span, 0 to 1.
float slowLevelShare (float slowDb, float threshold) noexcept
{
    return std::clamp ((slowDb - threshold + 0.5f * kSlowLevelSpanDb) / kSlowLevelSpanDb, 0.0f, 1.0f);
}

// The knee-smoothed one-sided law: 0 below the threshold, the distance above it.
float softRectify (float x, float knee) noexcept
{
    if (knee < 0.01f)
        return std::max (x, 0.0f);
    const float half = knee / 2.0f;
    if (x <= -half)
        return 0.0f;
    if (x >= half)
        return x;
    const float u = x + half;
    return u * u / (2.0f * knee);
}

// Linear through the threshold, flattened to zero slope at it inside the knee.
float softLinear (float e, float knee) noexcept
{
    const float h = knee / 2.0f;
    const float m = std::abs (e);
    if (knee < 0.01f || m >= h)
        return e;
    const float curve = 2.0f * e * e / h - m * m * m / (h * h);
    return e < 0.0f ? -curve : curve;
}
} // namespace

float DynamicEq::rangeMultiplier (int range) noexcept
{
    constexpr float kMultipliers[3] = { 0.1f, 1.0f, 10.0f };
    return kMultipliers[std::clamp (range, 0, 2)];
}

DynamicEq::DynamicEq() : lastSettings (defaultDynamicEqSettings()) {}

void DynamicEq::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    configured = false;
    reset();
    configure (lastSettings);
}

void DynamicEq::reset()
{
    band.reset();
    peak = 0.0f;
    meanSquare = 0.0f;
    rmsDb = -120.0f;
    slowDb = -60.0f;
    gainDb = 0.0f;
    targetDb = 0.0f;
}

void DynamicEq::configure (const Settings& s)
{
    if (configured && sameSettings (s, lastSettings))
        return;
    configured = true;
    lastSettings = s;
    const double fs = sampleRate;

    d.on = s.on;
    d.tune = s.tune;
    d.post = s.post;
    d.mode = std::clamp (s.mode, 0, 3);

    const float multiplier = rangeMultiplier (s.range);
    d.effectiveFrequencyHz = std::clamp (multiplier * s.frequencyHz, 20.0f, 20000.0f);
    d.bandFrequencyHz = float (std::min (0.45 * fs, double (d.effectiveFrequencyHz)));
    const auto bandCoeffs =
        BiquadCoefficients::bandPass (d.bandFrequencyHz, fs, std::max (double (s.q), 0.2));
    band.setCoefficients (bandCoeffs);

    const int position = s.detectorPosition < 2 ? 0 : std::min (std::min (s.detectorPosition, 6) - 1, 4);
    const auto& pos = kDynamicEqPositions[position];
    d.autoBlend = s.detectorPosition >= 6;
    d.blend = float (position) * 0.25f;
    static_cast<DetectorTiming&> (d) = DetectorTiming::of (pos, s.attackMs, s.releaseMs, kRampDb, fs);

    d.autoReleaseOn = s.autoReleaseSeconds > 0.05f;
    d.slowRiseCoeff = LevelMath::onePole (0.3, fs);
    d.slowFallCoeff = LevelMath::onePole (d.autoReleaseOn ? double (s.autoReleaseSeconds) : 1.0, fs);

    d.threshold = s.threshold;
    d.knee = std::clamp (s.knee, 0.0f, 12.0f);
    d.gain = std::clamp (s.gainDb, -12.0f, 12.0f);
    d.limit = std::clamp (s.dbMax, 2.0f, 15.0f);
    d.manualTarget = std::clamp (d.gain, -d.limit, d.limit);
}

float DynamicEq::dynamicTargetDb (float level) const noexcept
{
    const float e = level - d.threshold;
    float u = 0.0f;
    switch (d.mode)
    {
    case above:
        u = softRectify (e, d.knee);
        break;
    case below:
        u = softRectify (-e, d.knee);
        break;
    default:
        u = softLinear (e, d.knee);
        break;
    }
    const float share = std::clamp (u / kFullGainDistanceDb, -1.0f, 1.0f);
    return std::clamp (share * d.gain, -d.limit, d.limit);
}

// Compiled into the block's loop, like step().
__attribute__ ((always_inline)) inline void DynamicEq::runDetector (float a, float b) noexcept
{
    LevelMath::follow (peak, std::max (a, b), d.peakAttackCoeff, d.peakReleaseCoeff);
    meanSquare += ((a * a + b * b) * 0.5f - meanSquare) * d.rmsCoeff;
    rmsDb = LevelMath::meanSquareToDb (meanSquare);
    LevelMath::follow (slowDb, rmsDb, d.slowRiseCoeff, d.slowFallCoeff);
}

float DynamicEq::detectorLevelDb() const noexcept
{
    // AUTO: peak-weighted on quiet programme, pure RMS from 12 dB above the threshold.
    const float blend = d.autoBlend ? 0.35f + 0.65f * slowLevelShare (slowDb, d.threshold) : d.blend;
    float level = blend * rmsDb;
    if (blend < 1.0f)
        level += (1.0f - blend) * LevelMath::amplitudeToDb (peak);
    return level;
}

// Always compiled into processBlock's loop, where the state it works on can stay in registers.
__attribute__ ((always_inline)) inline void DynamicEq::step (float& left, float& right) noexcept
{
    // The band-pass runs even while the stage is off, so switching on starts from a settled filter.
    const auto bands = band.process (LaneBiquad::Lanes{left, right, 0.0f, 0.0f});
    const float bL = bands[0], bR = bands[1];

    if (!d.on)
    {
        gainDb = 0.0f;
        targetDb = 0.0f;
        return;
    }

    if (d.post)
        runDetector (std::abs (bL), std::abs (bR));
    else
        runDetector (std::abs (left), std::abs (right));

    if (d.tune)
    {
        gainDb = 0.0f;
        left = bL;
        right = bR;
        return;
    }

    // With no gain to give, a dynamic mode aims at 0 dB whatever the level, so the level is not taken.
    if (d.mode == manual)
        targetDb = d.manualTarget;
    else
        targetDb = d.gain == 0.0f ? 0.0f : dynamicTargetDb (detectorLevelDb());

    // Moving away from 0 dB is the attack, for boosts and cuts alike.
    float rate = d.releaseRate;
    if (d.autoReleaseOn)
        rate /= 1.0f + 4.0f * slowLevelShare (slowDb, d.threshold);
    if (std::abs (targetDb) > std::abs (gainDb))
        rate = d.attackRate;
    gainDb += std::clamp (targetDb - gainDb, -rate, rate);

    const float bandScale = bandGain (gainDb) - 1.0f;
    left += bandScale * bL;
    right += bandScale * bR;
}

void DynamicEq::processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float l = left[i], r = right[i];
        step (l, r);
        left[i] = l;
        right[i] = r;
    }
}
