#include "dsp/DynamicEq.h"

#include <algorithm>
#include <cmath>

namespace
{
// Detector positions "1 PK" to "5 RMS"; "AUTO" uses the slowest one.
struct DetectorPosition
{
    double rmsSeconds;
    float minAttackMs;
    float minReleaseMs;
};

constexpr DetectorPosition kDetectorPositions[5] = {
    { 0.008, 0.2f, 20.0f },
    { 0.018, 0.3f, 40.0f },
    { 0.055, 0.8f, 120.0f },
    { 0.12, 2.0f, 300.0f },
    { 0.5, 4.0f, 600.0f },
};

constexpr float kRangeMultiplier[3] = { 0.1f, 1.0f, 10.0f };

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

void DynamicEq::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
    configure (lastSettings, lastThresholdOffsetDb);
}

void DynamicEq::reset()
{
    band[0].reset();
    band[1].reset();
    peak = 0.0f;
    meanSquare = 0.0f;
    levelDb = -120.0f;
    slowDb = -60.0f;
    gainDb = 0.0f;
    targetDb = 0.0f;
}

void DynamicEq::configure (const EngineSettings& s, float thresholdOffsetDb)
{
    lastSettings = s;
    lastThresholdOffsetDb = thresholdOffsetDb;
    const double fs = sampleRate;

    d.on = s.deqOn;
    d.tune = s.deqTune;
    d.post = s.deqPost;
    d.mode = std::clamp (s.deqMode, 0, 3);

    const float multiplier = kRangeMultiplier[std::clamp (s.deqRange, 0, 2)];
    d.effectiveFrequencyHz = std::clamp (multiplier * s.deqFreq, 20.0f, 20000.0f);
    d.bandFrequencyHz = float (std::min (0.45 * fs, double (d.effectiveFrequencyHz)));
    const auto bandCoeffs = BiquadCoefficients::bandPass (d.bandFrequencyHz, fs, std::max (double (s.deqQ), 0.2));
    band[0].setCoefficients (bandCoeffs);
    band[1].setCoefficients (bandCoeffs);

    const int position = s.deqCrest < 2 ? 0 : std::min (std::min (s.deqCrest, 6) - 1, 4);
    const auto& pos = kDetectorPositions[position];
    d.autoBlend = s.deqCrest >= 6;
    d.blend = float (position) * 0.25f;
    d.rmsCoeff = DetectorMath::onePole (pos.rmsSeconds, fs);
    d.peakAttackCoeff = DetectorMath::onePole (2.0e-5, fs);
    d.peakReleaseCoeff = DetectorMath::onePole (0.02, fs);
    d.effectiveAttackMs = std::max (s.deqAttack, pos.minAttackMs);
    d.effectiveReleaseMs = std::max (s.deqRelease, pos.minReleaseMs);
    d.attackRate = float (24.0 / std::max (d.effectiveAttackMs / 1000.0, 1.0e-5) / fs);
    d.releaseRate = float (24.0 / std::max (d.effectiveReleaseMs / 1000.0, 0.001) / fs);

    d.autoReleaseOn = s.deqAutoRelease > 0.05f;
    d.slowRiseCoeff = DetectorMath::onePole (0.3, fs);
    d.slowFallCoeff = DetectorMath::onePole (d.autoReleaseOn ? double (s.deqAutoRelease) : 1.0, fs);

    d.threshold = s.deqThreshold + thresholdOffsetDb;
    d.knee = std::clamp (s.deqKnee, 0.0f, 12.0f);
    d.gain = std::clamp (s.deqGain, -12.0f, 12.0f);
    d.limit = std::clamp (s.deqDbMax, 2.0f, 15.0f);
    d.manualTarget = std::clamp (d.gain, -d.limit, d.limit);
}

float DynamicEq::dynamicTargetDb (float level) const noexcept
{
    const float e = level - d.threshold;
    float u = 0.0f;
    switch (d.mode)
    {
        case above: u = softRectify (e, d.knee); break;
        case below: u = softRectify (-e, d.knee); break;
        default: u = softLinear (e, d.knee); break;
    }
    // The full gain change is reached 12 dB beyond the threshold.
    const float share = std::clamp (u / 12.0f, -1.0f, 1.0f);
    return std::clamp (share * d.gain, -d.limit, d.limit);
}

void DynamicEq::runDetector (float a, float b) noexcept
{
    DetectorMath::follow (peak, std::max (a, b), d.peakAttackCoeff, d.peakReleaseCoeff);
    meanSquare += ((a * a + b * b) * 0.5f - meanSquare) * d.rmsCoeff;
    const float rms = DetectorMath::meanSquareToDb (meanSquare);
    DetectorMath::follow (slowDb, rms, d.slowRiseCoeff, d.slowFallCoeff);

    // AUTO: peak-weighted on quiet programme, pure RMS from 12 dB above the threshold.
    const float blend = d.autoBlend ? 0.35f + 0.65f * std::clamp ((slowDb - d.threshold + 12.0f) / 24.0f, 0.0f, 1.0f)
                                    : d.blend;
    float level = blend * rms;
    if (blend < 1.0f)
        level += (1.0f - blend) * DetectorMath::amplitudeToDb (peak);
    levelDb = level;
}

void DynamicEq::processSample (float& left, float& right) noexcept
{
    // The band-pass runs even while the stage is off, so switching on starts from a settled filter.
    const float bL = band[0].process (left);
    const float bR = band[1].process (right);

    if (! d.on)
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

    targetDb = d.mode == manual ? d.manualTarget : dynamicTargetDb (levelDb);

    // Moving away from 0 dB is the attack, for boosts and cuts alike.
    float rate = d.releaseRate;
    if (d.autoReleaseOn)
        rate /= 1.0f + 4.0f * std::clamp ((slowDb - d.threshold + 12.0f) / 24.0f, 0.0f, 1.0f);
    if (std::abs (targetDb) > std::abs (gainDb))
        rate = d.attackRate;
    gainDb += std::clamp (targetDb - gainDb, -rate, rate);

    const float bandScale = bandGain (gainDb) - 1.0f;
    left += bandScale * bL;
    right += bandScale * bR;
}
