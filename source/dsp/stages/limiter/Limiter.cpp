#include "dsp/stages/limiter/Limiter.h"

#include "dsp/math/DynamicsLaws.h"
#include "dsp/math/LevelMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// The look-ahead is 2 ms: time for the attack to ramp down ahead of any transient, with the latency kept small.
// At least 8 samples, so even the lowest rates leave the reduction a few samples to ramp.
constexpr double kLookAheadSeconds = 0.002;
constexpr int kShortestLookAhead = 8;

// The safety clip's reading keeps its largest depth and falls by this per sample (to a tenth in about 0.1 s at
// 48 kHz), so a single bent sample stays visible on the meter.
constexpr float kSafetyClipDecay = 0.9995f;
// The safety clip's soft knee starts 0.04 dB under the ceiling, so only true overs are bent.
constexpr float kSafetyClipKnee = 0.995f;
// With the clip on, the reduction aims at the knee's start rather than the ceiling: a peak the limiter
// catches then passes the clip untouched, and the clip bends only what the gain missed.
const float kSafetyClipKneeDb = LevelMath::amplitudeToDb (kSafetyClipKnee);
// Attack and release are times per 10 dB of reduction.
constexpr double kRampDb = 10.0;
// Far below the quietest step of 24-bit audio: an amplitude this small is silence to the clip, and a knee
// this close to the ceiling leaves nothing to bend.
constexpr float kNegligibleAmplitude = 1.0e-9f;

// LF-Attack moves the split from 25 Hz (the sub-bass alone) to 120 Hz (the whole kick and bass line).
constexpr double kCrossoverHz = 25.0;
constexpr double kCrossoverHzPerLfAttack = 95.0;
// The bass band's reduction trails the wide-band one by 2 ms to 17 ms: at full LF-Attack about one cycle
// of 60 Hz, so the reduction does not bend a bass wave inside its own cycle.
constexpr double kLfSmoothingSeconds = 0.002;
constexpr double kLfSmoothingSecondsPerLfAttack = 0.015;

// Dynamic release judges density from a slow level of the detector: it rises in 100 ms, and falls in 0.3 s
// to 3 s with the amount, so a dense passage keeps the release slow for a while after it ends.
constexpr double kSlowLevelRiseSeconds = 0.1;
constexpr double kSlowLevelFallSeconds = 0.3;
constexpr double kSlowLevelFallSecondsPerAmount = 2.7;
// Density counts fully once the slow level sits 9 dB above the threshold.
constexpr float kDensitySpanDb = 9.0f;
// Deep reduction adds weight, in steps of 6 dB up to 9 dB (1.5 steps), half a step's worth each: a loud,
// heavily limited passage slows the release before its slow level has caught up.
constexpr float kDepthStepDb = 6.0f;
constexpr float kMaxDepthSteps = 1.5f;
constexpr float kWeightPerDepthStep = 0.5f;
// At full amount and weight the release runs 9 times slower.
constexpr float kMaxReleaseSlowdown = 8.0f;
} // namespace

static_assert (listsEveryField<Limiter::Settings>, "list the new field in fields()");

Limiter::Limiter()
{
    prepare (sampleRate);
    configure (Settings{});
}

int Limiter::lookAheadSamplesFor (double fs) noexcept
{
    return std::max (kShortestLookAhead, (int) std::lround (kLookAheadSeconds * fs));
}

void Limiter::prepare (double fs)
{
    sampleRate = fs;
    lookAhead = lookAheadSamplesFor (fs);
    delay.resize (lookAhead);
    window.prepare (lookAhead + 1);
    guard.prepare (fs);
    crossoverHz = 0.0; // the split is designed for the rate, so the next configure rebuilds it
    settings.forget();
    reset();
}

void Limiter::reset() noexcept
{
    delay.clear();
    window.reset();
    truePeak.reset();
    guard.reset();
    for (auto& section : split)
        section.reset();
    detectorAllPass.reset();
    grDb = 0.0f;
    grLfDb = 0.0f;
    slowLevelDb = LevelMath::kRestingLevelDb;
    publishedGrDb = 0.0f;
    safetyClipReadingDb = 0.0f;
    pieceTakenDb = 0.0f;
    pieceLargestGrDb = 0.0f;
}

void Limiter::configure (const Settings& s) noexcept
{
    if (! settings.changed (s))
        return;
    const double fs = sampleRate;
    on = s.on;
    safeClip = s.safeClip;
    thresholdDb = s.threshold + s.vernier;
    ceilingLessTrimDb = s.ceiling - s.outputDb + (s.safeClip ? kSafetyClipKneeDb : 0.0f);
    ceilingGain = LevelMath::settingDbToGain (s.ceiling);
    kneeGain = kSafetyClipKnee * ceilingGain;
    outputGain = LevelMath::settingDbToGain (s.outputDb);

    attackRate = DynamicsLaws::rampRate (kRampDb, s.attackMs, DynamicsLaws::kShortestAttackSeconds, fs);
    releaseRate = DynamicsLaws::rampRate (kRampDb, s.releaseMs, DynamicsLaws::kShortestReleaseSeconds, fs);

    lfSplitOn = s.lfAttack > LevelMath::kAmountOffBelow;
    if (lfSplitOn)
    {
        const double crossover =
            BiquadCoefficients::belowNyquist (kCrossoverHz + kCrossoverHzPerLfAttack * s.lfAttack, fs);
        if (crossover != crossoverHz)
            buildCrossover (crossover);
    }
    lfCoefficient = LevelMath::onePole (kLfSmoothingSeconds + kLfSmoothingSecondsPerLfAttack * s.lfAttack, fs);

    dynReleaseOn = s.dynRelease > LevelMath::kAmountOffBelow;
    dynRelease = s.dynRelease;
    denseReleaseRate = DynamicsLaws::slowedRelease (releaseRate, kMaxReleaseSlowdown, dynRelease, 1.0f); // full weight
    slowRiseCoefficient = LevelMath::onePole (kSlowLevelRiseSeconds, fs);
    slowFallCoefficient =
        LevelMath::onePole (kSlowLevelFallSeconds + kSlowLevelFallSecondsPerAmount * s.dynRelease, fs);

    truePeak.setFactor (s.truePeakMode >= 2 ? 4 : s.truePeakMode == 1 ? 2 : 1);

    // The guard predicts from the look-ahead, so a rate whose look-ahead is shorter than its reach (under about
    // 10 kHz) keeps the sample clip alone. Switched on, it starts from silence, not from a past it did not see.
    const bool guardWasOn = guardOn;
    guardOn = s.safeClip && s.truePeakMode >= 1 && guard.samplesAhead() <= lookAhead;
    guard.setCeiling (ceilingGain);
    if (guardOn && ! guardWasOn)
        guard.reset();
}

void Limiter::buildCrossover (double frequency) noexcept
{
    crossoverHz = frequency;
    const double q = BiquadCoefficients::kButterworthQ;
    const auto lp = BiquadCoefficients::lowPass (frequency, sampleRate, q);
    const auto hp = BiquadCoefficients::highPass (frequency, sampleRate, q);
    const auto ap = BiquadCoefficients::allPass (frequency, sampleRate, q);
    split[lowPass1].setCoefficients (lp);
    split[lowPass2].setCoefficients (lp);
    split[highPass1].setCoefficients (hp);
    split[highPass2].setCoefficients (hp);
    detectorAllPass.setCoefficients (ap);
}

void Limiter::processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
{
    forEachStagePiece (numSamples, [&] (int start, int n) { processPiece (left + start, right + start, n); });
}

void Limiter::processPiece (float* __restrict left, float* __restrict right, int n) noexcept
{
    // The running state is copied into locals for each pass and back after it: the scratch arrays are members
    // too, so the compiler would otherwise store every state variable on every sample.
    pieceTakenDb = 0.0f;
    detect (left, right, n);
    measureNeeds (n);
    followReductions (n);
    delay.exchangeBlock (left, right, n);
    if (! on)
    {
        publishedGrDb = 0.0f;
        pieceLargestGrDb = 0.0f;
        return;
    }
    linearGains (n);
    applyGains (left, right, 0, n, split);
    if (guardOn)
        guardCeiling (left, right, n);
    else if (safeClip)
        clipAtCeiling (left, right, n);
    else
        for (int i = 0; i < n; ++i)
            safetyClipReadingDb *= kSafetyClipDecay;
    publishedGrDb = grDb;
}

// Detection reads nothing but the input, so it runs over the piece first: the peak each sample needs reduced,
// measured on the waveform the gain will be applied to, then its level in dB.
void Limiter::detect (const float* __restrict left, const float* __restrict right, int n) noexcept
{
    auto allPass = detectorAllPass;
    for (int i = 0; i < n; ++i)
    {
        float detectedL = left[i], detectedR = right[i];
        if (lfSplitOn)
        {
            const auto detected = allPass.process (PreciseStereoBiquad::Lanes{ detectedL, detectedR });
            detectedL = float (detected[0]);
            detectedR = float (detected[1]);
        }
        levelDb[i] = truePeak.push (detectedL, detectedR);
    }
    detectorAllPass = allPass;
    LevelMath::amplitudesToDb (levelDb, levelDb, n);
}

void Limiter::measureNeeds (int n) noexcept
{
    float slowLevel = slowLevelDb;
    for (int i = 0; i < n; ++i)
        measureNeed (i, slowLevel);
    slowLevelDb = slowLevel;
}

void Limiter::followReductions (int n) noexcept
{
    float wide = grDb, low = grLfDb, largest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        followReduction (i, wide, low);
        largest = std::max (largest, wide);
    }
    grDb = wide;
    grLfDb = low;
    pieceLargestGrDb = largest;
}

// The piece's gains from dB to linear. The guard also needs the gains after the piece, predicted from what the
// window already holds and the reduction as it stands; they follow the piece's in the scratch.
void Limiter::linearGains (int n) noexcept
{
    int total = n;
    if (guardOn)
    {
        float wideAhead = grDb, lowAhead = grLfDb;
        const int ahead = guard.samplesAhead();
        window.knownMaxima (windowMaxDb + n, ahead, 0.0f);
        std::fill (density + n, density + n + ahead, density[n - 1]);
        for (int i = n; i < n + ahead; ++i)
            followReduction (i, wideAhead, lowAhead);
        total += ahead;
    }
    LevelMath::dbToGains (wideGain, wideGain, total);
    if (lfSplitOn)
        LevelMath::dbToGains (lowGain, lowGain, total);
}

// The true-peak guard dips what would pass the ceiling between the samples; the safety clip bends what is left
// over it on the samples.
void Limiter::guardCeiling (float* __restrict left, float* __restrict right, int n) noexcept
{
    float clipReading = safetyClipReadingDb;
    predictOutput (n, aheadL, aheadR);
    guard.process (left, right, n, aheadL, aheadR, guardDipDb);
    for (int i = 0; i < n; ++i)
    {
        // A dipped sample already lies under the ceiling with the reconstruction around it; the clip would only
        // bend it further.
        const float dipDb = guardDipDb[i];
        if (dipDb > 0.0f)
        {
            left[i] = std::clamp (left[i], -ceilingGain, ceilingGain);
            right[i] = std::clamp (right[i], -ceilingGain, ceilingGain);
            clipReading = std::max (dipDb, kSafetyClipDecay * clipReading);
            pieceTakenDb = std::max (pieceTakenDb, dipDb);
        }
        else
        {
            applySafetyClip (left[i], right[i], clipReading);
        }
    }
    guard.remember (left, right, n);
    safetyClipReadingDb = clipReading;
}

void Limiter::clipAtCeiling (float* __restrict left, float* __restrict right, int n) noexcept
{
    float clipReading = safetyClipReadingDb;
    for (int i = 0; i < n; ++i)
        applySafetyClip (left[i], right[i], clipReading);
    safetyClipReadingDb = clipReading;
}

// The wide and the bass band's gains of samples [first, end) of the scratch, and the output trim, on the delayed
// signal in place; the split's sections run on from their state.
void Limiter::applyGains (float* __restrict left, float* __restrict right, int first, int end,
                          PreciseStereoBiquad (&sections)[4]) noexcept
{
    auto low1 = sections[lowPass1], low2 = sections[lowPass2], high1 = sections[highPass1], high2 = sections[highPass2];
    for (int i = first; i < end; ++i)
    {
        float l = left[i - first], r = right[i - first];
        const float gain = wideGain[i];
        if (lfSplitOn)
        {
            const float lowBandGain = lowGain[i];
            const PreciseStereoBiquad::Lanes x{ l, r };
            const auto lows = low2.process (low1.process (x));
            const auto highs = high2.process (high1.process (x));
            l = (float (highs[0]) * gain + float (lows[0]) * lowBandGain) * outputGain;
            r = (float (highs[1]) * gain + float (lows[1]) * lowBandGain) * outputGain;
        }
        else
        {
            l = l * gain * outputGain;
            r = r * gain * outputGain;
        }
        left[i - first] = l;
        right[i - first] = r;
    }
    sections[lowPass1] = low1;
    sections[lowPass2] = low2;
    sections[highPass1] = high1;
    sections[highPass2] = high2;
}

void Limiter::predictOutput (int n, float* left, float* right) noexcept
{
    const int ahead = guard.samplesAhead();
    delay.peekNext (left, right, ahead);
    PreciseStereoBiquad sections[4] = { split[0], split[1], split[2], split[3] };
    applyGains (left, right, n, n + ahead, sections);
}

// What sample i of the piece needs reduced, from its level alone: the largest need in the look-ahead window
// and, for the dynamic release, how dense the programme is. The ceiling (less the trim) always wins over the
// threshold.
CORVANE_ALWAYS_INLINE void Limiter::measureNeed (int i, float& slowLevel) noexcept
{
    const float level = levelDb[i];
    const float needDb = std::max (level - ceilingLessTrimDb, std::max (level - thresholdDb, 0.0f));
    windowMaxDb[i] = window.push (needDb);
    if (dynReleaseOn)
    {
        DynamicsLaws::follow (slowLevel, level, slowRiseCoefficient, slowFallCoefficient);
        density[i] = std::clamp ((slowLevel - thresholdDb) * (1.0f / kDensitySpanDb), 0.0f, 1.0f);
    }
}

// The reduction for sample i of the piece: the one part of the limiter that follows its own past. Leaves the
// wide and the bass band's gain in dB for the gain pass.
CORVANE_ALWAYS_INLINE void Limiter::followReduction (int i, float& wide, float& low) noexcept
{
    float release = releaseRate;
    if (dynReleaseOn)
    {
        // Only a partly dense passage lets the reduction's own depth slow the release; with none or full
        // density the rate is fixed, which keeps the division out of the chain from sample to sample.
        const float dense = density[i];
        if (dense >= 1.0f)
        {
            release = denseReleaseRate;
        }
        else if (dense > 0.0f)
        {
            const float depth = std::clamp (wide * (1.0f / kDepthStepDb), 0.0f, kMaxDepthSteps);
            const float weight = std::clamp ((1.0f + kWeightPerDepthStep * depth) * dense, 0.0f, 1.0f);
            release = DynamicsLaws::slowedRelease (release, kMaxReleaseSlowdown, dynRelease, weight);
        }
    }

    wide = DynamicsLaws::rampTowards (wide, windowMaxDb[i], attackRate, release);
    if (lfSplitOn)
        DynamicsLaws::follow (low, wide, lfCoefficient);
    else
        low = wide;
    wideGain[i] = -wide;
    lowGain[i] = -low;
}

// Compiled into the gain pass's loop.
CORVANE_ALWAYS_INLINE void Limiter::applySafetyClip (float& left, float& right, float& reading) noexcept
{
    // Stereo-linked soft knee from 0.995 of the ceiling, approaching the ceiling asymptotically.
    const float a = std::max (std::abs (left), std::abs (right));
    const float c = ceilingGain;
    const float k = kneeGain;
    float h = a;
    if (a > k && k + kNegligibleAmplitude < c)
    {
        // y / (1 + y), written so that a y overflowing to infinity still gives 1 rather than NaN.
        const float y = (a - k) / (c - k);
        h = k + (c - k) * (1.0f - 1.0f / (1.0f + y));
    }

    if (a > kNegligibleAmplitude && a > h)
    {
        // h < c, but the rounding of h / a can still lift the louder channel one step past the ceiling.
        const float scale = h / a;
        left = std::clamp (left * scale, -c, c);
        right = std::clamp (right * scale, -c, c);
        const float takenDb = LevelMath::amplitudeToDbByLog2 (a) - LevelMath::amplitudeToDbByLog2 (h);
        reading = std::max (takenDb, kSafetyClipDecay * reading);
        pieceTakenDb = std::max (pieceTakenDb, takenDb);
    }
    else
    {
        reading *= kSafetyClipDecay;
    }
}
