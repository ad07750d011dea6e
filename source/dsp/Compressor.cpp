/*
 * Derives a gain reduction from peak and RMS detection and applies it, with make-up gain, to a
 * stereo signal. configure turns the settings into the constants in d, which the audio path only
 * reads. processBlock hands pieces to processPiece, which works in passes over member scratch
 * arrays: detection, levels in dB, static curve, release rates, ramps and finally gain. Filters,
 * detectors and ramps carry their state from piece to piece, so pieces must arrive in order.
 */
#include "dsp/Compressor.h"

#include "dsp/DetectorPosition.h"
#include "dsp/StageBlock.h"
#include "dsp/StageSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kRampDb = 10.0; // attack and release are times per 10 dB of gain change
} // namespace

Compressor::Compressor() : lastSettings (defaultCompressorSettings()) {}

void Compressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The coefficients depend on the sample rate, so unchanged settings must not let configure
    // return early.
    configured = false;
    reset();
    configure (lastSettings);
}

void Compressor::reset()
{
    sideChainHpf.reset();
    envLowPass.reset();
    linked = Detector{};
    channel[0] = channel[1] = Detector{};
    longTermDb = -60.0f;
    lfEnvelope = 0.0f;
    publishedGrDb = 0.0f;
}

void Compressor::configure (const Settings& s)
{
    if (configured && sameSettings (s, lastSettings))
        return;
    configured = true;
    lastSettings = s;
    const double fs = sampleRate;

    d.on = s.on;
    d.threshold = s.threshold;
    // The share of each dB above the threshold that is taken away: ratio 4 gives 0.75.
    d.slope = s.ratio > 1.0001f ? 1.0f - 1.0f / s.ratio : 0.0f;
    const float knee = std::clamp (s.knee, 0.0f, 12.0f);
    d.knee = knee < 0.05f ? 0.0f : knee;
    d.kneeLow = d.threshold - d.knee / 2.0f;
    // Scaled so that the parabola meets the straight line at the knee's top: threshold -20, knee 6
    // and slope 0.75 give 0.0625, and 6 * 6 * 0.0625 = 2.25 dB equals 3 * 0.75.
    d.kneeScale = d.knee > 0.0f ? d.slope / (2.0f * d.knee) : 0.0f;

    const int position = std::clamp (s.detectorPosition, 1, 6);
    const auto& pos = kCompressorPositions[position - 1];
    d.blend = s.detectorPosition >= 2 ? float (position - 1) / 5.0f : 0.0f;
    // Fills only the timing fields that d inherits; its other fields are left alone.
    static_cast<DetectorTiming&> (d) = DetectorTiming::of (pos, s.attackMs, s.releaseMs, kRampDb, fs);

    d.hpfOn = s.sideChainHpfHz >= 30;
    if (d.hpfOn)
    {
        const auto c = BiquadCoefficients::highPass (std::min (0.45 * fs, double (s.sideChainHpfHz)), fs,
                                                     BiquadCoefficients::kButterworthQ);
        sideChainHpf.setCoefficients (c);
    }

    d.env = s.env;
    d.envOn = s.env > 0.005f;
    if (d.envOn)
    {
        const auto c = BiquadCoefficients::lowPass (std::min (0.45 * fs, 20.0 + 100.0 * s.env), fs,
                                                    BiquadCoefficients::kButterworthQ);
        envLowPass.setCoefficients (c);
    }
    d.envCoeff = LevelMath::onePole (0.01, fs);

    d.ltInt = s.ltInt;
    d.ltOn = s.ltInt > 0.005f;
    d.ltRiseCoeff = LevelMath::onePole (0.3, fs);
    d.ltFallCoeff = LevelMath::onePole (0.5 + 24.0 * s.ltInt, fs);

    // Added to the linear gain at the end, so it mixes in uncompressed input; at -30.5 dB or below
    // it is off.
    d.fillGain = s.fillDb <= -30.5f ? 0.0f : LevelMath::settingDbToGain (s.fillDb);

    // The make-up a full-scale detector level would need, trimmed by up to 10 % as the raw attack slows.
    float autogainDb = 0.0f;
    if (s.autogain)
    {
        // The share is 0 at 0.05 ms and 1 at 30 ms. staticReductionDb reads d, so on, threshold,
        // slope and knee must be set before this: -20 dB at ratio 4 with a hard knee gives 15 dB,
        // or 13.5 dB at 30 ms.
        const double attackShare = std::log (std::max (double (s.attackMs), 0.05) / 0.05) / std::log (600.0);
        autogainDb = staticReductionDb (0.0f) * float (1.0 - 0.1 * std::clamp (attackShare, 0.0, 1.0));
    }
    d.makeUpDb = autogainDb + s.gainDb;

    d.link = std::clamp (s.stereoLink, 0.0f, 1.0f);
    d.fullyLinked = d.link >= 0.9995f;
}

// Reduction as a positive number of dB for a level x in dB. configure takes the make-up from it
// while the audio goes through staticReductions, so a change to the curve belongs in both.
float Compressor::staticReductionDb (float x) const noexcept
{
    if (!d.on || d.slope <= 0.0f)
        return 0.0f;
    if (d.knee <= 0.0f)
        return x > d.threshold ? (x - d.threshold) * d.slope : 0.0f;
    if (x <= d.kneeLow)
        return 0.0f;
    if (x >= d.kneeLow + d.knee)
        return (x - d.threshold) * d.slope;
    const float u = x - d.kneeLow;
    return u * u * d.kneeScale;
}

// Compiled into the detection pass's loop.
CORVANE_ALWAYS_INLINE void Compressor::followDetector (Detector& det, float peakInput,
                                                                        float meanSquareInput) noexcept
{
    LevelMath::follow (det.peak, peakInput, d.peakAttackCoeff, d.peakReleaseCoeff);
    det.meanSquare += (meanSquareInput - det.meanSquare) * d.rmsCoeff;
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
    {
        float level = 0.0f;
        if (d.blend < 1.0f)
            level += (1.0f - d.blend) * peakDb[i];
        if (d.blend > 0.0f)
            level += d.blend * levels[i];
        levels[i] = level;
    }
}

void Compressor::staticReductions (const float* __restrict levels, float* __restrict reductions, int n) const noexcept
{
    // staticReductionDb's arithmetic, written without branches so that it runs four levels at a time.
    if (!d.on || d.slope <= 0.0f)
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
        const float u = x - kneeLow;
        const float inKnee = u * u * kneeScale;
        const float aboveKnee = (x - threshold) * slope;
        // Both candidates exist for every sample and the level picks one; the parabola alone would
        // rise again below the knee.
        reductions[i] = x <= kneeLow ? 0.0f : x >= kneeHigh ? aboveKnee : inKnee;
    }
}

void Compressor::processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
{
    if (!d.on)
    {
        // Off means untouched audio, without make-up or fill, while the filters and detectors
        // stand still.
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

    // Detection reads nothing but the input, so it runs over the piece first: the side-chain, the detectors
    // and, from them, each sample's level and how much bass (ENV) slows the release.
    auto hpf = sideChainHpf, envFilter = envLowPass;
    float envelope = lfEnvelope;
    Detector linkedNow = linked, channelNow[2] = {channel[0], channel[1]};
    for (int i = 0; i < n; ++i)
    {
        // Working copies: the side-chain filters shape the detection and never reach the audio.
        float sL = left[i], sR = right[i];
        if (d.hpfOn)
        {
            const auto s = hpf.process (PreciseStereoBiquad::Lanes{sL, sR});
            sL = float (s[0]);
            sR = float (s[1]);
        }
        if (d.envOn)
        {
            const auto low = envFilter.process (PreciseStereoBiquad::Lanes{sL, sR});
            const float lL = float (low[0]), lR = float (low[1]);
            // ENV acts twice: it takes bass out of the detection signal here, and the envelope of
            // that bass slows the release further down.
            sL -= d.env * lL;
            sR -= d.env * lR;
            envelope += ((std::abs (lL) + std::abs (lR)) * 0.5f - envelope) * d.envCoeff;
        }

        // The peak takes the louder channel, the mean square the average of both: 0.8 and 0.2 feed
        // in 0.8 and 0.34.
        followDetector (linkedNow, std::max (std::abs (sL), std::abs (sR)), (sL * sL + sR * sR) * 0.5f);
        linkedPeak[i] = linkedNow.peak;
        linkedLevel[i] = linkedNow.meanSquare;
        // The small addend keeps silence from dividing by zero. The array is written and read only
        // while ENV is on.
        if (d.envOn)
            bassShare[i] = std::clamp (envelope / (linkedNow.peak + 1.0e-6f), 0.0f, 1.0f);

        if (!d.fullyLinked)
        {
            followDetector (channelNow[0], std::abs (sL), sL * sL);
            followDetector (channelNow[1], std::abs (sR), sR * sR);
            channelPeak[0][i] = channelNow[0].peak;
            channelPeak[1][i] = channelNow[1].peak;
            channelLevel[0][i] = channelNow[0].meanSquare;
            channelLevel[1][i] = channelNow[1].meanSquare;
        }
    }
    sideChainHpf = hpf;
    envLowPass = envFilter;
    lfEnvelope = envelope;
    // This writes grDb back too, as it was before detection, so it has to come before the ramps
    // store their new value.
    linked = linkedNow;
    channel[0] = channelNow[0];
    channel[1] = channelNow[1];
    detectorLevels (linkedPeak, linkedLevel, n);
    staticReductions (linkedLevel, linkedTarget, n);
    if (!d.fullyLinked)
        for (int c = 0; c < 2; ++c)
        {
            detectorLevels (channelPeak[c], channelLevel[c], n);
            staticReductions (channelLevel[c], channelTarget[c], n);
        }

    // Dense programme (LT-INT) and bass (ENV) slow the release; both read the detection alone.
    float longTerm = longTermDb;
    for (int i = 0; i < n; ++i)
    {
        float rate = d.releaseRate;
        if (d.ltOn)
        {
            LevelMath::follow (longTerm, linkedLevel[i], d.ltRiseCoeff, d.ltFallCoeff);
            // y runs from 0 at the threshold to 1 at 12 dB above it: 6 dB over with ltInt at 0.5
            // divides the rate by 2.5.
            const float y = std::clamp ((longTerm - d.threshold) / 12.0f, 0.0f, 1.0f);
            rate /= 1.0f + 6.0f * d.ltInt * y;
        }
        // Stacks with LT-INT: with env at 1 and a full bass share this divides the rate by another
        // 5.
        if (d.envOn)
            rate /= 1.0f + 4.0f * d.env * bassShare[i];
        releaseRate[i] = rate;
    }
    longTermDb = longTerm;

    // The reduction ramps: the one part that follows its own past. Each leaves its gain in dB for the gain
    // pass.
    float linkedGr = linked.grDb;
    if (d.fullyLinked)
    {
        for (int i = 0; i < n; ++i)
        {
            linkedGr = LevelMath::rampTowards (linkedGr, linkedTarget[i], d.attackRate, releaseRate[i]);
            gain[0][i] = d.makeUpDb - linkedGr;
        }
    }
    else
    {
        float channelGr[2] = {channel[0].grDb, channel[1].grDb};
        for (int i = 0; i < n; ++i)
        {
            linkedGr = LevelMath::rampTowards (linkedGr, linkedTarget[i], d.attackRate, releaseRate[i]);
            float effective[2];
            for (int c = 0; c < 2; ++c)
            {
                channelGr[c] =
                    LevelMath::rampTowards (channelGr[c], channelTarget[c][i], d.attackRate, releaseRate[i]);
                // The link blends in dB: at 0.5, a channel reduction of 8 dB and a linked one of 4
                // dB give 6 dB.
                effective[c] = (1.0f - d.link) * channelGr[c] + d.link * linkedGr;
                gain[c][i] = d.makeUpDb - effective[c];
            }
            // Overwritten on each sample, so the piece's last one stays published: the larger of
            // the two channels' reductions.
            publishedGrDb = std::max (effective[0], effective[1]);
        }
        channel[0].grDb = channelGr[0];
        channel[1].grDb = channelGr[1];
    }
    linked.grDb = linkedGr;

    if (d.fullyLinked)
    {
        LevelMath::dbToGains (gain[0], gain[0], n);
        for (int i = 0; i < n; ++i)
        {
            // One gain for both channels keeps their balance. The fill adds linearly: 0.1 left by
            // the compression plus 0.1 of fill makes 0.2.
            const float g = gain[0][i] + d.fillGain;
            left[i] *= g;
            right[i] *= g;
        }
        publishedGrDb = linked.grDb;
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
