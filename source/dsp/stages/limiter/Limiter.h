#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/filters/StereoDelayLine.h"
#include "dsp/math/LevelMath.h"
#include "dsp/stages/StageBlock.h"
#include "dsp/stages/limiter/SlidingMaximum.h"
#include "dsp/stages/limiter/TruePeakGuard.h"
#include "dsp/stages/limiter/TruePeakInterpolator.h"

// The last stage: a look-ahead peak limiter. The signal is delayed by 2 ms (at least 8 samples) while the
// reduction every sample in that window needs is already known; the reduction moves in dB at a constant
// slope, optionally with a slower release on dense material and a smoother copy for the bass below a
// crossover. Then the output trim and a soft safety clamp at the ceiling; with true-peak detection on, the
// clamp's promise holds between the samples too (TruePeakGuard). Detection and the reduction run also while the
// limiter is off, which leaves a pure look-ahead delay.
class Limiter
{
public:
    // The limiter's configuration in its own terms, filled from the engine's record by limiterSettings()
    // (StageSettings.h). A new limiter starts from these zeros: switched off, a pure look-ahead delay.
    struct Settings
    {
        bool on = false;
        float threshold = 0.0f;  // dB, with the Auto-Handoff offset already added
        float vernier = 0.0f;    // dB, a fine trim added to the threshold
        float ceiling = 0.0f;    // dBFS
        float attackMs = 0.0f;   // per 10 dB
        float lfAttack = 0.0f;   // fraction: crossover and smoothing of the bass band's reduction
        float releaseMs = 0.0f;  // per 10 dB
        float dynRelease = 0.0f; // fraction
        float outputDb = 0.0f;   // trim after the reduction
        int truePeakMode = 0;    // 0 OFF, 1 2x, 2 4x
        bool safeClip = false;

        auto fields() const noexcept
        {
            return std::tie (on, threshold, vernier, ceiling, attackMs, lfAttack, releaseMs, dynRelease, outputDb,
                             truePeakMode, safeClip);
        }
    };

    Limiter();

    static int lookAheadSamplesFor (double sampleRate) noexcept;

    // Sizes every buffer for the rate and resets. Allocates; never on the audio thread.
    void prepare (double sampleRate);
    void reset() noexcept;
    // Rebuilds the interpolation filter only when the oversampling factor changes; keeps all running state.
    // Settings equal to the last ones cost nothing.
    void configure (const Settings& settings) noexcept;

    // A block in place, in pieces of at most kStageBlock samples worked through in passes.
    void processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept;

    int lookAheadSamples() const noexcept { return lookAhead; }
    // Gain reduction in dB, not negative; 0 while the limiter is off.
    float limGrDb() const noexcept { return publishedGrDb; }
    // Depth of the safety clamp in dB, holding its largest value and decaying by 0.9995 per sample.
    float safetyClipDb() const noexcept { return safetyClipReadingDb; }
    // The most the safety clip or the true-peak guard took from any sample of the last piece, dB; 0 when
    // neither acted.
    float ceilingTakenDb() const noexcept { return pieceTakenDb; }
    // The largest reduction of any sample of the last piece, dB; 0 while the limiter is off.
    float largestGrDbOfPiece() const noexcept { return pieceLargestGrDb; }

private:
    // At most kStageBlock samples, in passes: detection, the need for reduction, the reduction, the gains, then
    // the true-peak guard and the clip.
    void processPiece (float* __restrict left, float* __restrict right, int n) noexcept;
    void detect (const float* __restrict left, const float* __restrict right, int n) noexcept;
    void measureNeeds (int n) noexcept;
    void followReductions (int n) noexcept;
    void linearGains (int n) noexcept;
    void guardCeiling (float* __restrict left, float* __restrict right, int n) noexcept;
    void clipAtCeiling (float* __restrict left, float* __restrict right, int n) noexcept;
    // The passes' steps for sample i of the piece, on running state held in the caller's locals.
    void measureNeed (int i, float& slowLevel) noexcept;
    void followReduction (int i, float& wide, float& low) noexcept;
    void applyGains (float* __restrict left, float* __restrict right, int first, int end,
                     PreciseStereoBiquad (&split)[4]) noexcept;
    void applySafetyClip (float& left, float& right, float& reading) noexcept;
    // The output the next samplesAhead() samples would have if no louder peak arrives: from the look-ahead's
    // contents and the reduction as it stands, which can only release at the release rate.
    void predictOutput (int n, float* left, float* right) noexcept;
    // Designs the LF split and the detector's all-pass for a crossover frequency; only when it changes.
    void buildCrossover (double frequency) noexcept;

    double sampleRate = 48000.0;
    int lookAhead = 96;
    ConfigureOnChange<Settings> settings; // the configuration below holds the last settings at this rate

    // Configuration and what follows from it.
    bool on = true;
    bool safeClip = true;
    bool lfSplitOn = false;
    bool dynReleaseOn = false;
    bool guardOn = false;            // true-peak detection and the safety clip on, and look-ahead enough to predict
    float thresholdDb = 0.0f;        // threshold + Auto-Handoff offset + vernier
    float ceilingLessTrimDb = -1.0f; // ceiling corrected by the output trim
    float ceilingGain = 1.0f;
    float kneeGain = 0.995f;
    float outputGain = 1.0f;
    float attackRate = 0.0f;  // dB per sample
    float releaseRate = 0.0f; // dB per sample
    float dynRelease = 0.0f;
    float denseReleaseRate = 0.0f; // releaseRate at full density and weight
    float lfCoefficient = 1.0f;
    float slowRiseCoefficient = 0.0f;
    float slowFallCoefficient = 0.0f;

    // Running state.
    StereoDelayLine delay;
    SlidingMaximum window;
    TruePeakInterpolator truePeak;
    TruePeakGuard guard;
    // The LF split: two low-pass sections in series for the bass band, two high-pass ones for the rest.
    enum SplitSection
    {
        lowPass1,
        lowPass2,
        highPass1,
        highPass2
    };
    PreciseStereoBiquad split[4];
    // With the LF split on the output is the input through the split's all-pass response, so the detector
    // measures the input through the equivalent all-pass (lanes 0 and 1): its peaks are where the output's
    // will be.
    PreciseStereoBiquad detectorAllPass;
    double crossoverHz = 0.0; // frequency the split and the detector's all-pass are built for
    float grDb = 0.0f;
    float grLfDb = 0.0f;
    float slowLevelDb = LevelMath::kRestingLevelDb;
    float publishedGrDb = 0.0f;
    float safetyClipReadingDb = 0.0f;
    float pieceTakenDb = 0.0f;
    float pieceLargestGrDb = 0.0f;

    // Scratch for one piece, and after it the samples the guard reads ahead: the detected level in dB; the
    // gains, in dB and then linear.
    static constexpr int kScratch = kStageBlock + TruePeakGuard::kMaxAhead;
    alignas (16) float levelDb[kStageBlock]{};
    alignas (16) float windowMaxDb[kScratch]{}; // the largest need in the look-ahead window, dB
    alignas (16) float density[kScratch]{};     // for the dynamic release, 0 to 1
    alignas (16) float wideGain[kScratch]{};
    alignas (16) float lowGain[kScratch]{};
    alignas (16) float aheadL[TruePeakGuard::kMaxAhead]{}; // the predicted output after the piece
    alignas (16) float aheadR[TruePeakGuard::kMaxAhead]{};
    alignas (16) float guardDipDb[kStageBlock]{};
};
