#include "dsp/stages/Compressor.h"

#include "dsp/math/DynamicsLaws.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Attack and release are times per 10 dB of gain change.
constexpr double kRampDb = 10.0;
// A ratio this close to 1:1 compresses nothing.
constexpr float kUnityRatioUpTo = 1.0001f;
// "1 PK" to "6 RMS": the RMS weight of the detector's blend grows in equal steps from position 2.
constexpr int kNumPositions = int (std::size (kCompressorPositions));
// The side-chain high-pass choices start at 60 Hz; below 30 Hz the filter is off.
constexpr int kSideChainHpfFromHz = 30;
// ENV's low-pass rises from 20 Hz to 120 Hz with the amount: the kick's and the bass line's fundamentals.
constexpr double kEnvLowPassHz = 20.0;
constexpr double kEnvLowPassHzPerAmount = 100.0;
// The bass envelope follows within 10 ms, a few cycles of the lowest bass.
constexpr double kEnvFollowSeconds = 0.01;
// At full ENV and all-bass programme the release runs 5 times slower, so it does not pump with the bass.
constexpr float kMaxEnvSlowdown = 4.0f;
// LT-INT's long-term level rises in 0.3 s and falls in 0.5 s to 24.5 s with the amount: a dense passage
// keeps the release slow for a while after it ends.
constexpr double kLongTermRiseSeconds = 0.3;
constexpr double kLongTermFallSeconds = 0.5;
constexpr double kLongTermFallSecondsPerAmount = 24.0;
// LT-INT counts fully once the long-term level sits 12 dB over the threshold; then the release runs up to
// 7 times slower.
constexpr float kLongTermSpanDb = 12.0f;
constexpr float kMaxLongTermSlowdown = 6.0f;
// Autogain's make-up is trimmed by up to 10 % as the attack slows from 0.05 ms to 30 ms (600 times slower),
// since a slower attack lets the first peaks through before the full reduction.
constexpr double kFastestAttackMs = 0.05;
constexpr double kAttackSpan = 600.0;
constexpr double kMaxAutogainTrim = 0.1;
// From 99.95 % the link is full, and one detector serves both channels.
constexpr float kFullyLinkedFrom = 0.9995f;
// Keeps the bass share finite on silence.
constexpr float kPeakFloor = 1.0e-6f;
} // namespace

static_assert (listsEveryField<Compressor::Settings>, "list the new field in fields()");

Compressor::Compressor() = default;

void Compressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    settings.forget();
    reset();
    configure (settings.last());
}

void Compressor::reset()
{
    sideChainHpf.reset();
    envLowPass.reset();
    linked = Detector{};
    channel[0] = channel[1] = Detector{};
    longTermDb = LevelMath::kRestingLevelDb;
    lfEnvelope = 0.0f;
    publishedGrDb = 0.0f;
}

void Compressor::configure (const Settings& s)
{
    if (! settings.changed (s))
        return;
    const double fs = sampleRate;

    d.on = s.on;
    d.threshold = s.threshold;
    d.slope = s.ratio > kUnityRatioUpTo ? 1.0f - 1.0f / s.ratio : 0.0f;
    const float knee = std::clamp (s.knee, 0.0f, kMaxKneeDb);
    d.knee = knee < DynamicsLaws::kHardKneeBelowDb ? 0.0f : knee;
    d.kneeLow = d.threshold - d.knee / 2.0f;
    d.kneeScale = d.knee > 0.0f ? d.slope / (2.0f * d.knee) : 0.0f;

    const int position = std::clamp (s.detectorPosition, 1, kNumPositions);
    const auto& pos = kCompressorPositions[position - 1];
    d.blend = s.detectorPosition >= 2 ? float (position - 1) / float (kNumPositions - 1) : 0.0f;
    static_cast<DetectorTiming&> (d) = DetectorTiming::of (pos, s.attackMs, s.releaseMs, kRampDb, fs);

    d.hpfOn = s.sideChainHpfHz >= kSideChainHpfFromHz;
    if (d.hpfOn)
    {
        const auto c = BiquadCoefficients::highPass (BiquadCoefficients::belowNyquist (double (s.sideChainHpfHz), fs),
                                                     fs, BiquadCoefficients::kButterworthQ);
        sideChainHpf.setCoefficients (c);
    }

    d.env = s.env;
    d.envOn = s.env > LevelMath::kAmountOffBelow;
    if (d.envOn)
    {
        const auto c = BiquadCoefficients::lowPass (
            BiquadCoefficients::belowNyquist (kEnvLowPassHz + kEnvLowPassHzPerAmount * s.env, fs), fs,
            BiquadCoefficients::kButterworthQ);
        envLowPass.setCoefficients (c);
    }
    d.envCoeff = LevelMath::onePole (kEnvFollowSeconds, fs);

    d.ltInt = s.ltInt;
    d.ltOn = s.ltInt > LevelMath::kAmountOffBelow;
    d.ltRiseCoeff = LevelMath::onePole (kLongTermRiseSeconds, fs);
    d.ltFallCoeff = LevelMath::onePole (kLongTermFallSeconds + kLongTermFallSecondsPerAmount * s.ltInt, fs);

    d.fillGain = s.fillDb <= kFillOffAtOrBelowDb ? 0.0f : LevelMath::settingDbToGain (s.fillDb);

    // The make-up a full-scale detector level would need, trimmed as the raw attack slows.
    float autogainDb = 0.0f;
    if (s.autogain)
    {
        const double attackShare =
            std::log (std::max (double (s.attackMs), kFastestAttackMs) / kFastestAttackMs) / std::log (kAttackSpan);
        autogainDb = staticReductionDb (0.0f) * float (1.0 - kMaxAutogainTrim * std::clamp (attackShare, 0.0, 1.0));
    }
    d.makeUpDb = autogainDb + s.gainDb;

    d.link = std::clamp (s.stereoLink, 0.0f, 1.0f);
    d.fullyLinked = d.link >= kFullyLinkedFrom;
}

float Compressor::staticReductionDb (float x) const noexcept
{
    if (! d.on || d.slope <= 0.0f)
        return 0.0f;
    if (d.knee <= 0.0f)
        return x > d.threshold ? (x - d.threshold) * d.slope : 0.0f;
    return DynamicsLaws::softKnee (x, d.kneeLow, d.kneeLow + d.knee, (x - d.threshold) * d.slope,
                                   DynamicsLaws::kneeBendScaled (x - d.kneeLow, d.kneeScale));
}

void Compressor::detectorLevels (const float* peaks, float* meanSquaresInLevelsOut, int n) noexcept
{
    // A side of the blend with no weight needs no logarithm.
    float* const levels = meanSquaresInLevelsOut;
    if (d.blend > 0.0f)
        LevelMath::meanSquaresToDb (levels, levels, n);
    if (d.blend < 1.0f)
        LevelMath::amplitudesToDb (peaks, peakDb, n);
    for (int i = 0; i < n; ++i)
        levels[i] = blendPeakAndRms (peakDb[i], levels[i], d.blend);
}

void Compressor::staticReductions (const float* __restrict levels, float* __restrict reductions, int n) const noexcept
{
    // staticReductionDb over the piece; the knee's law has no branches, so this runs four levels at a time.
    if (! d.on || d.slope <= 0.0f)
    {
        std::fill (reductions, reductions + n, 0.0f);
        return;
    }
    const float threshold = d.threshold, slope = d.slope;
    if (d.knee <= 0.0f)
    {
        for (int i = 0; i < n; ++i)
            reductions[i] = levels[i] > threshold ? (levels[i] - threshold) * slope : 0.0f;
        return;
    }
    const float kneeLow = d.kneeLow, kneeHigh = d.kneeLow + d.knee, kneeScale = d.kneeScale;
    for (int i = 0; i < n; ++i)
    {
        const float x = levels[i];
        reductions[i] = DynamicsLaws::softKnee (x, kneeLow, kneeHigh, (x - threshold) * slope,
                                                DynamicsLaws::kneeBendScaled (x - kneeLow, kneeScale));
    }
}

void Compressor::processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
{
    if (! d.on)
    {
        linked.grDb = 0.0f;
        publishedGrDb = 0.0f;
        return;
    }
    forEachStagePiece (numSamples, [&] (int start, int n) { processPiece (left + start, right + start, n); });
}

void Compressor::processPiece (float* __restrict left, float* __restrict right, int n) noexcept
{
    // The running state is copied into locals for each pass and back after it: the scratch arrays are members
    // too, so the compiler would otherwise store every state variable on every sample.
    detect (left, right, n);
    slowReleases (n);
    followReductions (n);
    applyGains (left, right, n);
}

// Detection reads nothing but the input, so it runs over the piece first: the side-chain, the detectors and,
// from them, each sample's level, the static curve's reduction for it and how much bass (ENV) there is.
void Compressor::detect (const float* __restrict left, const float* __restrict right, int n) noexcept
{
    auto hpf = sideChainHpf, envFilter = envLowPass;
    float envelope = lfEnvelope;
    Detector linkedNow = linked, channelNow[2] = { channel[0], channel[1] };
    for (int i = 0; i < n; ++i)
    {
        float sL = left[i], sR = right[i];
        if (d.hpfOn)
        {
            const auto s = hpf.process (PreciseStereoBiquad::Lanes{ sL, sR });
            sL = float (s[0]);
            sR = float (s[1]);
        }
        if (d.envOn)
        {
            const auto low = envFilter.process (PreciseStereoBiquad::Lanes{ sL, sR });
            const float lL = float (low[0]), lR = float (low[1]);
            sL -= d.env * lL;
            sR -= d.env * lR;
            DynamicsLaws::follow (envelope, (std::abs (lL) + std::abs (lR)) * 0.5f, d.envCoeff);
        }

        DynamicsLaws::detectorStep (linkedNow.peak, linkedNow.meanSquare, std::max (std::abs (sL), std::abs (sR)),
                                    (sL * sL + sR * sR) * 0.5f, d.detector);
        linkedPeak[i] = linkedNow.peak;
        linkedLevel[i] = linkedNow.meanSquare;
        if (d.envOn)
            bassShare[i] = std::clamp (envelope / (linkedNow.peak + kPeakFloor), 0.0f, 1.0f);

        if (! d.fullyLinked)
        {
            DynamicsLaws::detectorStep (channelNow[0].peak, channelNow[0].meanSquare, std::abs (sL), sL * sL,
                                        d.detector);
            DynamicsLaws::detectorStep (channelNow[1].peak, channelNow[1].meanSquare, std::abs (sR), sR * sR,
                                        d.detector);
            channelPeak[0][i] = channelNow[0].peak;
            channelPeak[1][i] = channelNow[1].peak;
            channelLevel[0][i] = channelNow[0].meanSquare;
            channelLevel[1][i] = channelNow[1].meanSquare;
        }
    }
    sideChainHpf = hpf;
    envLowPass = envFilter;
    lfEnvelope = envelope;
    linked = linkedNow;
    channel[0] = channelNow[0];
    channel[1] = channelNow[1];
    detectorLevels (linkedPeak, linkedLevel, n);
    staticReductions (linkedLevel, linkedTarget, n);
    if (! d.fullyLinked)
        for (int c = 0; c < 2; ++c)
        {
            detectorLevels (channelPeak[c], channelLevel[c], n);
            staticReductions (channelLevel[c], channelTarget[c], n);
        }
}

// Dense programme (LT-INT) and bass (ENV) slow the release; both read the detection alone.
void Compressor::slowReleases (int n) noexcept
{
    float longTerm = longTermDb;
    for (int i = 0; i < n; ++i)
    {
        float rate = d.releaseRate;
        if (d.ltOn)
        {
            DynamicsLaws::follow (longTerm, linkedLevel[i], d.ltRiseCoeff, d.ltFallCoeff);
            const float density = std::clamp ((longTerm - d.threshold) / kLongTermSpanDb, 0.0f, 1.0f);
            rate = DynamicsLaws::slowedRelease (rate, kMaxLongTermSlowdown, d.ltInt, density);
        }
        if (d.envOn)
            rate = DynamicsLaws::slowedRelease (rate, kMaxEnvSlowdown, d.env, bassShare[i]);
        releaseRate[i] = rate;
    }
    longTermDb = longTerm;
}

// The reduction ramps: the one part that follows its own past. Each leaves its gain in dB for the gain pass.
void Compressor::followReductions (int n) noexcept
{
    float linkedGr = linked.grDb;
    if (d.fullyLinked)
    {
        for (int i = 0; i < n; ++i)
        {
            linkedGr = DynamicsLaws::rampTowards (linkedGr, linkedTarget[i], d.attackRate, releaseRate[i]);
            gain[0][i] = d.makeUpDb - linkedGr;
        }
        linked.grDb = linkedGr;
        publishedGrDb = linkedGr;
        return;
    }

    float channelGr[2] = { channel[0].grDb, channel[1].grDb };
    for (int i = 0; i < n; ++i)
    {
        linkedGr = DynamicsLaws::rampTowards (linkedGr, linkedTarget[i], d.attackRate, releaseRate[i]);
        float effective[2];
        for (int c = 0; c < 2; ++c)
        {
            channelGr[c] = DynamicsLaws::rampTowards (channelGr[c], channelTarget[c][i], d.attackRate, releaseRate[i]);
            effective[c] = (1.0f - d.link) * channelGr[c] + d.link * linkedGr;
            gain[c][i] = d.makeUpDb - effective[c];
        }
        publishedGrDb = std::max (effective[0], effective[1]);
    }
    channel[0].grDb = channelGr[0];
    channel[1].grDb = channelGr[1];
    linked.grDb = linkedGr;
}

// The gains, with FILL's clean signal added: one for both channels while fully linked.
void Compressor::applyGains (float* __restrict left, float* __restrict right, int n) noexcept
{
    if (d.fullyLinked)
    {
        LevelMath::dbToGains (gain[0], gain[0], n);
        for (int i = 0; i < n; ++i)
        {
            const float g = gain[0][i] + d.fillGain;
            left[i] *= g;
            right[i] *= g;
        }
        return;
    }

    LevelMath::dbToGains (gain[0], gain[0], n);
    LevelMath::dbToGains (gain[1], gain[1], n);
    for (int i = 0; i < n; ++i)
    {
        left[i] *= gain[0][i] + d.fillGain;
        right[i] *= gain[1][i] + d.fillGain;
    }
}
