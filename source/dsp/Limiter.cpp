/*
 * Limits peaks by measuring each sample on arrival and applying the gain to audio that has waited
 * in a ring delay, so the reduction can ramp up before the peak comes out. The gain moves in
 * straight dB ramps, optionally slower for the low band, and a soft clip catches what is left
 * above the knee. After prepare, configure must run before audio, because the ramp rates,
 * smoothers and crossover are all worked out for the sample rate. Samples then go one at a time
 * through processSample, which carries both channels with one shared reduction.
 */
#include "dsp/Limiter.h"

#include "dsp/DetectorMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSafetyClipDecay = 0.9995f;

float gainToDb (float gain) noexcept { return 6.02059991f * std::log2 (std::max (1.0e-12f, gain)); } // 20 log10 2
} // namespace

Limiter::Limiter()
{
    prepare (sampleRate);
    configure (EngineSettings {}, 0.0f);
}

int Limiter::lookAheadSamplesFor (double fs) noexcept
{
    // 2 ms, so 96 samples at 48 kHz, and never fewer than 8.
    return std::max (8, (int) std::lround (0.002 * fs));
}

void Limiter::prepare (double fs)
{
    sampleRate = fs;
    lookAhead = lookAheadSamplesFor (fs);
    delayL.assign ((std::size_t) lookAhead, 0.0f);
    delayR.assign ((std::size_t) lookAhead, 0.0f);
    // One longer than the delay, so the window spans the arriving sample, the one now leaving the
    // delay and everything between them.
    window.prepare (lookAhead + 1);
    crossoverHz = 0.0; // the split is designed for the rate, so the next configure rebuilds it
    reset();
}

void Limiter::reset() noexcept
{
    std::fill (delayL.begin(), delayL.end(), 0.0f);
    std::fill (delayR.begin(), delayR.end(), 0.0f);
    delayIndex = 0;
    window.reset();
    truePeak.reset();
    for (int ch = 0; ch < 2; ++ch)
    {
        lowPass1[ch].reset();
        lowPass2[ch].reset();
        highPass1[ch].reset();
        highPass2[ch].reset();
        detectorAllPass[ch].reset();
    }
    grDb = 0.0f;
    grLfDb = 0.0f;
    // A quiet start: the density in processSample stays 0 until the slow level has climbed above
    // the threshold.
    slowLevelDb = -60.0f;
    publishedGrDb = 0.0f;
    safetyClipReadingDb = 0.0f;
}

void Limiter::configure (const EngineSettings& s, float thresholdOffsetDb) noexcept
{
    const double fs = sampleRate;
    on = s.limOn;
    safeClip = s.limSafeClip;
    thresholdDb = s.limThreshold + thresholdOffsetDb + s.limVernier;
    // The trim is applied after the reduction, so it is taken off the limit beforehand: with a
    // ceiling of -1 dB and a trim of +3 dB the signal is held to -4 dB, which the trim brings back
    // to -1 dB.
    ceilingLessTrimDb = s.limCeiling - s.limOutput;
    ceilingGain = float (std::pow (10.0, s.limCeiling / 20.0));
    kneeGain = 0.995f * ceilingGain;
    outputGain = float (std::pow (10.0, s.limOutput / 20.0));

    // dB per sample from a time per 10 dB: 0.3 ms at 48 kHz gives about 0.69 dB, or some 66 dB
    // across the 96-sample look-ahead. The floors keep a setting of zero from dividing by zero.
    attackRate = float (10.0 / std::max (s.limAttack / 1000.0, 2e-5) / fs);
    releaseRate = float (10.0 / std::max (s.limRelease / 1000.0, 0.001) / fs);

    lfSplitOn = s.limLfAttack > 0.005f;
    if (lfSplitOn)
    {
        // A setting of 0.2 puts the split at 44 Hz. The cap keeps it below half the sample rate,
        // and the filters are redesigned only when the frequency really changes.
        const double crossover = std::min (25.0 + 95.0 * s.limLfAttack, 0.45 * fs);
        if (crossover != crossoverHz)
            buildCrossover (crossover);
    }
    lfCoefficient = DetectorMath::onePole (0.002 + 0.015 * s.limLfAttack, fs);

    dynReleaseOn = s.limDynRelease > 0.005f;
    dynRelease = s.limDynRelease;
    slowRiseCoefficient = DetectorMath::onePole (0.1, fs);
    slowFallCoefficient = DetectorMath::onePole (0.3 + 2.7 * s.limDynRelease, fs);

    truePeak.setFactor (s.limTruePeak >= 2 ? 4 : s.limTruePeak == 1 ? 2 : 1);
}

void Limiter::buildCrossover (double frequency) noexcept
{
    crossoverHz = frequency;
    // Two Butterworth sections in series per band make a fourth-order Linkwitz-Riley split, whose
    // bands add up to a second-order all-pass. The detector runs through that same all-pass, so it
    // sees the peaks of the recombined waveform rather than those of the input.
    const double q = 1.0 / std::sqrt (2.0);
    const auto lp = BiquadCoefficients::lowPass (frequency, sampleRate, q);
    const auto hp = BiquadCoefficients::highPass (frequency, sampleRate, q);
    const auto ap = BiquadCoefficients::allPass (frequency, sampleRate, q);
    for (int ch = 0; ch < 2; ++ch)
    {
        lowPass1[ch].setCoefficients (lp);
        lowPass2[ch].setCoefficients (lp);
        highPass1[ch].setCoefficients (hp);
        highPass2[ch].setCoefficients (hp);
        detectorAllPass[ch].setCoefficients (ap);
    }
}

void Limiter::processSample (float& left, float& right) noexcept
{
    // Reduction needed by this sample, measured on the waveform the gain will be applied to; the ceiling
    // (less the trim) always wins over the threshold.
    float detectedL = left, detectedR = right;
    if (lfSplitOn)
    {
        detectedL = detectorAllPass[0].process (left);
        detectedR = detectorAllPass[1].process (right);
    }
    const float levelDb = gainToDb (truePeak.push (detectedL, detectedR));
    // Whichever limit is lower decides: at +2 dB with a limit of -1 dB and a threshold of 0 dB the
    // need is 3 dB; with the threshold at -6 dB it is 8 dB.
    const float needDb = std::max (levelDb - ceilingLessTrimDb, std::max (levelDb - thresholdDb, 0.0f));
    const float windowMaxDb = window.push (needDb);

    float release = releaseRate;
    if (dynReleaseOn)
    {
        slowLevelDb += (levelDb - slowLevelDb) * (levelDb > slowLevelDb ? slowRiseCoefficient : slowFallCoefficient);
        // Dense, deeply limited material releases more slowly. With the slow level 4.5 dB over the
        // threshold and 3 dB of reduction, density and depth are both 0.5 and the weight is 0.625;
        // at a setting of 0.25 the release rate is then divided by 2.25.
        const float density = std::clamp ((slowLevelDb - thresholdDb) * (1.0f / 9.0f), 0.0f, 1.0f);
        const float depth = std::clamp (grDb * (1.0f / 6.0f), 0.0f, 1.5f);
        const float weight = std::clamp ((1.0f + 0.5f * depth) * density, 0.0f, 1.0f);
        release /= 1.0f + 8.0f * dynRelease * weight;
    }

    grDb = windowMaxDb > grDb ? std::min (grDb + attackRate, windowMaxDb) : std::max (grDb - release, windowMaxDb);
    // Without the split the low band copies the main reduction, so switching the split on starts
    // from the current value.
    grLfDb = lfSplitOn ? grLfDb + (grDb - grLfDb) * lfCoefficient : grDb;

    // Reading the slot before overwriting it makes the delay exactly lookAhead samples.
    const float delayedL = delayL[(std::size_t) delayIndex];
    const float delayedR = delayR[(std::size_t) delayIndex];
    delayL[(std::size_t) delayIndex] = left;
    delayR[(std::size_t) delayIndex] = right;
    delayIndex = delayIndex + 1 == lookAhead ? 0 : delayIndex + 1;

    // Switched off, the audio still passes through the delay, so the latency does not change, and
    // the reduction above keeps tracking for the moment the limiter is switched on again.
    if (! on)
    {
        left = delayedL;
        right = delayedR;
        publishedGrDb = 0.0f;
        return;
    }

    const float gain = DetectorMath::dbToGain (-grDb);
    if (lfSplitOn)
    {
        const float lfGain = DetectorMath::dbToGain (-grLfDb);
        const auto split = [&] (int ch, float x) {
            const float low = lowPass2[ch].process (lowPass1[ch].process (x));
            const float high = highPass2[ch].process (highPass1[ch].process (x));
            return high * gain + low * lfGain;
        };
        left = split (0, delayedL) * outputGain;
        right = split (1, delayedR) * outputGain;
    }
    else
    {
        left = delayedL * gain * outputGain;
        right = delayedR * gain * outputGain;
    }

    if (safeClip)
        applySafetyClip (left, right);
    else
        safetyClipReadingDb *= kSafetyClipDecay;

    publishedGrDb = grDb;
}

void Limiter::applySafetyClip (float& left, float& right) noexcept
{
    // Stereo-linked soft knee from 0.995 of the ceiling, approaching the ceiling asymptotically.
    const float a = std::max (std::abs (left), std::abs (right));
    const float c = ceilingGain;
    const float k = kneeGain;
    float h = a;
    // Below the knee h stays equal to a and nothing is clipped; the second test keeps the division
    // away from a vanishing knee width. With the ceiling at 1, a peak of 1.005 gives y = 2 and
    // comes out at about 0.9983.
    if (a > k && k + 1.0e-9f < c)
    {
        // y / (1 + y), written so that a y overflowing to infinity still gives 1 rather than NaN.
        const float y = (a - k) / (c - k);
        h = k + (c - k) * (1.0f - 1.0f / (1.0f + y));
    }

    if (a > 1.0e-9f && a > h)
    {
        // h < c, but the rounding of h / a can still lift the louder channel one step past the ceiling.
        const float scale = h / a;
        left = std::clamp (left * scale, -c, c);
        right = std::clamp (right * scale, -c, c);
        // The reading jumps to a larger reduction at once and otherwise decays by 0.9995 per
        // sample, halving in about 1386 samples.
        safetyClipReadingDb = std::max (gainToDb (a) - gainToDb (h), kSafetyClipDecay * safetyClipReadingDb);
    }
    else
    {
        safetyClipReadingDb *= kSafetyClipDecay;
    }
}
