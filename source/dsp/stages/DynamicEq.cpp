#include "dsp/stages/DynamicEq.h"

#include "dsp/math/DynamicsLaws.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Attack and release are the times of a full swing of the band's gain, from -12 to +12 dB.
constexpr double kRampDb = 24.0;
// The full gain change is reached this far beyond the threshold.
constexpr float kFullGainDistanceDb = 12.0f;
// The slow level is judged over a span centred on the threshold: AUTO's blend and auto release move from
// nothing 12 dB below it to fully 12 dB above it.
constexpr float kSlowLevelSpanDb = 24.0f;
// The slow level rises in 0.3 s; it falls in the auto release time, or in 1 s with auto release off.
constexpr double kSlowLevelRiseSeconds = 0.3;
constexpr double kSlowLevelFallSeconds = 1.0;
// At full slow level auto release runs 5 times slower than the static release.
constexpr float kMaxAutoReleaseSlowdown = 4.0f;
// AUTO weighs RMS from 35 % on quiet programme to 100 % from 12 dB over the threshold.
constexpr float kAutoRmsWeight = 0.35f;
constexpr float kAutoRmsWeightSpan = 0.65f;
// "1 PK" to "5 RMS": the RMS weight grows in quarters; "AUTO" (position 6) uses the slowest detector.
constexpr int kNumPositions = int (std::size (kDynamicEqPositions));
constexpr int kAutoPosition = 6;
constexpr float kRmsWeightPerPosition = 0.25f;
// The band's centre stays within the audio band whatever the range multiplier, and its Q above 0.2.
constexpr float kLowestBandHz = 20.0f;
constexpr float kHighestBandHz = 20000.0f;
constexpr double kLowestQ = 0.2;
// The gain change is up to +-12 dB, its limit (dB-Max) 2 to 15 dB.
constexpr float kMaxGainDb = 12.0f;
constexpr float kLowestLimitDb = 2.0f;
constexpr float kHighestLimitDb = 15.0f;

// Where the slow level sits in that span, 0 to 1.
float slowLevelShare (float slowDb, float threshold) noexcept
{
    return std::clamp ((slowDb - threshold + 0.5f * kSlowLevelSpanDb) / kSlowLevelSpanDb, 0.0f, 1.0f);
}

// The knee-smoothed one-sided law: 0 below the threshold, the distance above it.
float softRectify (float x, float knee) noexcept
{
    if (knee < DynamicsLaws::kHardKneeBelowDb)
        return std::max (x, 0.0f);
    const float half = knee / 2.0f;
    return DynamicsLaws::softKnee (x, -half, half, x, DynamicsLaws::kneeBendDivided (x + half, knee));
}

// Linear through the threshold, flattened to zero slope at it inside the knee.
float softLinear (float e, float knee) noexcept
{
    const float h = knee / 2.0f;
    const float m = std::abs (e);
    if (knee < DynamicsLaws::kHardKneeBelowDb || m >= h)
        return e;
    const float curve = 2.0f * e * e / h - m * m * m / (h * h);
    return e < 0.0f ? -curve : curve;
}
} // namespace

float DynamicEq::rangeMultiplier (int range) noexcept
{
    constexpr float kMultipliers[] = { 0.1f, 1.0f, 10.0f }; // "x0.1", "x1", "x10"
    return kMultipliers[std::clamp (range, 0, int (std::size (kMultipliers)) - 1)];
}

static_assert (listsEveryField<DynamicEq::Settings>, "list the new field in fields()");

DynamicEq::DynamicEq() = default;

void DynamicEq::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    settings.forget();
    reset();
    configure (settings.last());
}

void DynamicEq::reset()
{
    band.reset();
    peak = 0.0f;
    meanSquare = 0.0f;
    slowDb = LevelMath::kRestingLevelDb;
    gainDb = 0.0f;
    targetDb = 0.0f;
}

void DynamicEq::configure (const Settings& s)
{
    if (! settings.changed (s))
        return;
    const double fs = sampleRate;

    d.on = s.on;
    d.tune = s.tune;
    d.post = s.post;
    d.mode = std::clamp (s.mode, 0, 3);

    const float multiplier = rangeMultiplier (s.range);
    d.effectiveFrequencyHz = std::clamp (multiplier * s.frequencyHz, kLowestBandHz, kHighestBandHz);
    d.bandFrequencyHz = float (BiquadCoefficients::belowNyquist (double (d.effectiveFrequencyHz), fs));
    const auto bandCoeffs = BiquadCoefficients::bandPass (d.bandFrequencyHz, fs, std::max (double (s.q), kLowestQ));
    band.setCoefficients (bandCoeffs);

    const int position =
        s.detectorPosition < 2 ? 0 : std::min (std::min (s.detectorPosition, kAutoPosition) - 1, kNumPositions - 1);
    const auto& pos = kDynamicEqPositions[position];
    d.autoBlend = s.detectorPosition >= kAutoPosition;
    d.blend = float (position) * kRmsWeightPerPosition;
    static_cast<DetectorTiming&> (d) = DetectorTiming::of (pos, s.attackMs, s.releaseMs, kRampDb, fs);

    d.autoReleaseOn = s.autoReleaseSeconds > kAutoReleaseOffUpToSeconds;
    d.slowRiseCoeff = LevelMath::onePole (kSlowLevelRiseSeconds, fs);
    d.slowFallCoeff = LevelMath::onePole (d.autoReleaseOn ? double (s.autoReleaseSeconds) : kSlowLevelFallSeconds, fs);

    d.threshold = s.threshold;
    d.knee = std::clamp (s.knee, 0.0f, kMaxKneeDb);
    d.gain = std::clamp (s.gainDb, -kMaxGainDb, kMaxGainDb);
    d.limit = std::clamp (s.dbMax, kLowestLimitDb, kHighestLimitDb);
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
    const float share = std::clamp (u / kFullGainDistanceDb, -1.0f, 1.0f);
    return std::clamp (share * d.gain, -d.limit, d.limit);
}

float DynamicEq::detectorLevelDb (float peakDb, float rmsDb, float slowLevelDb) const noexcept
{
    // AUTO: peak-weighted on quiet programme, pure RMS from 12 dB above the threshold.
    const float blend =
        d.autoBlend ? kAutoRmsWeight + kAutoRmsWeightSpan * slowLevelShare (slowLevelDb, d.threshold) : d.blend;
    return blendPeakAndRms (peakDb, rmsDb, blend);
}

void DynamicEq::processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
{
    forEachStagePiece (numSamples, [&] (int start, int n) { processPiece (left + start, right + start, n); });
}

void DynamicEq::processPiece (float* __restrict left, float* __restrict right, int n) noexcept
{
    // The running state is copied into locals for each pass and back after it: the scratch arrays are members
    // too, so the compiler would otherwise store every state variable on every sample.

    // The band-pass runs even while the stage is off, so switching on starts from a settled filter.
    filterBand (left, right, n);
    if (! d.on)
    {
        gainDb = 0.0f;
        targetDb = 0.0f;
        return;
    }
    const bool followsLevel = detect (left, right, n);
    followGain (followsLevel, n);
    applyGain (left, right, n);
}

void DynamicEq::filterBand (const float* __restrict left, const float* __restrict right, int n) noexcept
{
    auto bandPass = band;
    for (int i = 0; i < n; ++i)
    {
        const auto bands = bandPass.process (PreciseStereoBiquad::Lanes{ left[i], right[i] });
        bandLeft[i] = float (bands[0]);
        bandRight[i] = float (bands[1]);
    }
    band = bandPass;
}

// The detector reads nothing but the input (or the band), so it runs over the piece before the gain ramp:
// each sample's RMS level in dB and, when the gain follows the level, its peak level in dB.
bool DynamicEq::detect (const float* __restrict left, const float* __restrict right, int n) noexcept
{
    const float* const sourceLeft = d.post ? bandLeft : left;
    const float* const sourceRight = d.post ? bandRight : right;
    float peakNow = peak, meanSquareNow = meanSquare;
    for (int i = 0; i < n; ++i)
    {
        const float a = std::abs (sourceLeft[i]), b = std::abs (sourceRight[i]);
        DynamicsLaws::detectorStep (peakNow, meanSquareNow, std::max (a, b), (a * a + b * b) * 0.5f, d.detector);
        peakLevel[i] = peakNow;
        rmsLevel[i] = meanSquareNow;
    }
    peak = peakNow;
    meanSquare = meanSquareNow;
    LevelMath::meanSquaresToDb (rmsLevel, rmsLevel, n);

    // With no gain to give, a dynamic mode aims at 0 dB whatever the level, so the level is not taken.
    const bool followsLevel = ! d.tune && d.mode != manual && d.gain != 0.0f;
    if (followsLevel)
        LevelMath::amplitudesToDb (peakLevel, peakLevel, n);
    return followsLevel;
}

// The gain ramp, the one part that follows its own past; it leaves the band's gain in dB for the gain pass.
void DynamicEq::followGain (bool followsLevel, int n) noexcept
{
    float slow = slowDb, target = targetDb, gain = gainDb;
    for (int i = 0; i < n; ++i)
    {
        DynamicsLaws::follow (slow, rmsLevel[i], d.slowRiseCoeff, d.slowFallCoeff);
        if (d.tune)
            continue;
        if (d.mode == manual)
            target = d.manualTarget;
        else
            target = followsLevel ? dynamicTargetDb (detectorLevelDb (peakLevel[i], rmsLevel[i], slow)) : 0.0f;

        // Moving away from 0 dB is the attack, for boosts and cuts alike.
        float rate = d.releaseRate;
        if (d.autoReleaseOn)
            rate =
                DynamicsLaws::slowedRelease (rate, kMaxAutoReleaseSlowdown, 1.0f, slowLevelShare (slow, d.threshold));
        if (std::abs (target) > std::abs (gain))
            rate = d.attackRate;
        gain += std::clamp (target - gain, -rate, rate);
        bandGain[i] = gain;
    }
    slowDb = slow;
    targetDb = target;
    gainDb = gain;
}

// Adds the band scaled by its gain less one: a peaking boost or cut. "Tune" hears the band alone.
void DynamicEq::applyGain (float* __restrict left, float* __restrict right, int n) noexcept
{
    if (d.tune)
    {
        gainDb = 0.0f;
        std::copy (bandLeft, bandLeft + n, left);
        std::copy (bandRight, bandRight + n, right);
        return;
    }

    LevelMath::dbToGains (bandGain, bandGain, n);
    for (int i = 0; i < n; ++i)
    {
        const float bandScale = bandGain[i] - 1.0f;
        left[i] += bandScale * bandLeft[i];
        right[i] += bandScale * bandRight[i];
    }
}
