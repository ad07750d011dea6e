#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/math/LevelMath.h"
#include "dsp/stages/DetectorPosition.h"
#include "dsp/stages/StageBlock.h"

// Feed-forward stereo compressor: six-position peak/RMS detector, gain reduction ramping in dB at a
// constant slope (attack and release are times per 10 dB), side-chain high-pass, LF envelope (ENV),
// long-term integrator (LT-INT), variable stereo link, make-up gain and a parallel clean signal (FILL).
class Compressor
{
public:
    // FILL at or below this is off: no clean signal is mixed in.
    static constexpr float kFillOffAtOrBelowDb = -30.5f;

    // The compressor's configuration in its own terms, filled from the engine's record by
    // compressorSettings() (StageSettings.h). A new compressor starts from these zeros: switched off.
    struct Settings
    {
        bool on = false;
        float threshold = 0.0f; // dB, with the Auto-Handoff offset already added
        float ratio = 0.0f;
        float knee = 0.0f;        // dB
        int detectorPosition = 0; // 1 = "1 PK" .. 6 = "6 RMS"
        float attackMs = 0.0f;    // per 10 dB
        float releaseMs = 0.0f;   // per 10 dB
        float ltInt = 0.0f;       // fraction
        float env = 0.0f;         // fraction
        int sideChainHpfHz = 0;   // 0 = off, 60, 90, 120
        float fillDb = 0.0f;      // dB; off at or below kFillOffAtOrBelowDb
        bool autogain = false;
        float gainDb = 0.0f;
        float stereoLink = 0.0f; // fraction

        auto fields() const noexcept
        {
            return std::tie (on, threshold, ratio, knee, detectorPosition, attackMs, releaseMs, ltInt, env,
                             sideChainHpfHz, fillDb, autogain, gainDb, stereoLink);
        }
    };

    Compressor();

    // Everything that depends only on the settings (the detector's timing included), recomputed when they change.
    struct Derived : DetectorTiming
    {
        bool on = false;
        float threshold = 0.0f;
        float slope = 0.0f; // 1 - 1 / ratio, 0 when the ratio does nothing
        float knee = 0.0f;  // 0 for a hard knee
        float kneeLow = 0.0f;
        float kneeScale = 0.0f; // slope / (2 knee)
        float blend = 0.0f;
        bool hpfOn = false;
        bool envOn = false;
        float env = 0.0f;
        float envCoeff = 0.0f;
        bool ltOn = false;
        float ltInt = 0.0f;
        float ltRiseCoeff = 0.0f;
        float ltFallCoeff = 0.0f;
        float fillGain = 0.0f;
        float makeUpDb = 0.0f;
        float link = 1.0f;
        bool fullyLinked = true;
    };

    void prepare (double sampleRate);
    void reset();
    void configure (const Settings& settings);
    // A block in place, in pieces of at most kStageBlock samples worked through in passes.
    void processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept;

    // Gain reduction in dB (not negative) of the static curve for a detector level in dB.
    float staticReductionDb (float levelDb) const noexcept;

    float compGrDb() const noexcept { return publishedGrDb; }
    const Derived& derived() const noexcept { return d; }

private:
    struct Detector
    {
        float peak = 0.0f;
        float meanSquare = 0.0f;
        float grDb = 0.0f;
    };

    // At most kStageBlock samples, in passes: detection, the release's slow-downs, the reduction ramps, then
    // the gains.
    void processPiece (float* __restrict left, float* __restrict right, int n) noexcept;
    void detect (const float* __restrict left, const float* __restrict right, int n) noexcept;
    void slowReleases (int n) noexcept;
    void followReductions (int n) noexcept;
    void applyGains (float* __restrict left, float* __restrict right, int n) noexcept;
    // Turns a piece's detector readings into its blended level in dB, in place of the mean squares.
    void detectorLevels (const float* peaks, float* meanSquaresInLevelsOut, int n) noexcept;
    // staticReductionDb over a piece's levels.
    void staticReductions (const float* __restrict levels, float* __restrict reductions, int n) const noexcept;

    double sampleRate = 48000.0;
    ConfigureOnChange<Settings> settings; // d holds the last settings at this rate
    Derived d;

    PreciseStereoBiquad sideChainHpf;
    PreciseStereoBiquad envLowPass;

    Detector linked;
    Detector channel[2];
    float longTermDb = LevelMath::kRestingLevelDb;
    float lfEnvelope = 0.0f;
    float publishedGrDb = 0.0f;

    // Scratch for one piece. The linked detector's peak and level (its mean square until the level pass), the
    // unlinked channels' likewise, the ENV share and release rate of each sample, and the gains (in dB, then
    // linear; channel 0 alone while fully linked).
    alignas (16) float linkedPeak[kStageBlock]{};
    alignas (16) float linkedLevel[kStageBlock]{};
    alignas (16) float channelPeak[2][kStageBlock]{};
    alignas (16) float channelLevel[2][kStageBlock]{};
    alignas (16) float linkedTarget[kStageBlock]{}; // the static curve's reduction for each level
    alignas (16) float channelTarget[2][kStageBlock]{};
    alignas (16) float bassShare[kStageBlock]{};
    alignas (16) float releaseRate[kStageBlock]{}; // dB per sample, after LT-INT and ENV
    alignas (16) float peakDb[kStageBlock]{};
    alignas (16) float gain[2][kStageBlock]{};
};
