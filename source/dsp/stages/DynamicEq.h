#pragma once

#include "dsp/filters/Biquad.h"
#include "dsp/math/LevelMath.h"
#include "dsp/stages/DetectorPosition.h"
#include "dsp/stages/StageBlock.h"

// One band of dynamic equalisation: a constant-peak band-pass whose scaled copy is added to the signal,
// output = input + (g - 1) x band, a peaking boost or cut of g at the band frequency. g follows a
// peak/RMS detector ("ABOVE", "BELOW", "THRU") or is a static boost or cut ("MAN").
class DynamicEq
{
public:
    // Auto release up to this is off: the release keeps its static time.
    static constexpr float kAutoReleaseOffUpToSeconds = 0.05f;

    enum Mode
    {
        above = 0,
        below = 1,
        thru = 2,
        manual = 3
    };

    // The band's frequency multiplier for a RANGE choice: x0.1, x1, x10 (a choice outside is clamped to them).
    static float rangeMultiplier (int range) noexcept;

    // The band's configuration in its own terms, filled from the engine's record by dynamicEqSettings()
    // (StageSettings.h). A new band starts from these zeros: switched off.
    struct Settings
    {
        bool on = false;
        float frequencyHz = 0.0f; // before the range multiplier
        int range = 0;            // 0 = x0.1, 1 = x1, 2 = x10
        float q = 0.0f;
        float gainDb = 0.0f;
        int mode = above;
        bool tune = false;
        bool post = false;
        int detectorPosition = 0; // 1..5, 6 = AUTO
        float threshold = 0.0f;   // dB, with the Auto-Handoff offset already added
        float knee = 0.0f;
        float attackMs = 0.0f;
        float releaseMs = 0.0f;
        float autoReleaseSeconds = 0.0f; // off up to kAutoReleaseOffUpToSeconds
        float dbMax = 0.0f;

        auto fields() const noexcept
        {
            return std::tie (on, frequencyHz, range, q, gainDb, mode, tune, post, detectorPosition, threshold, knee,
                             attackMs, releaseMs, autoReleaseSeconds, dbMax);
        }
    };

    // Everything that depends only on the settings, recomputed when they change.
    struct Derived : DetectorTiming
    {
        bool on = false;
        bool tune = false;
        bool post = false;
        int mode = above;
        float effectiveFrequencyHz = 1000.0f; // after the range multiplier and the audible-range clamp
        float bandFrequencyHz = 1000.0f;      // where the band-pass is designed (at most 0.45 fs)
        bool autoBlend = false;
        float blend = 0.0f;
        float slowRiseCoeff = 0.0f;
        float slowFallCoeff = 0.0f;
        bool autoReleaseOn = false;
        float threshold = 0.0f;
        float knee = 0.0f;
        float gain = 0.0f;   // full gain change in dB, within +-12
        float limit = 15.0f; // dB-Max
        float manualTarget = 0.0f;
    };

    DynamicEq();

    void prepare (double sampleRate);
    void reset();
    void configure (const Settings& settings);
    // A block in place, in pieces of at most kStageBlock samples worked through in passes.
    void processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept;

    // Gain the dynamic modes aim for at a detector level in dB.
    float dynamicTargetDb (float levelDb) const noexcept;

    float deqGainDb() const noexcept { return gainDb; }
    const Derived& derived() const noexcept { return d; }

private:
    // At most kStageBlock samples: the band, the detector, the gain ramp, then the gains.
    void processPiece (float* __restrict left, float* __restrict right, int n) noexcept;
    void filterBand (const float* __restrict left, const float* __restrict right, int n) noexcept;
    bool detect (const float* __restrict left, const float* __restrict right, int n) noexcept;
    void followGain (bool followsLevel, int n) noexcept;
    void applyGain (float* __restrict left, float* __restrict right, int n) noexcept;
    // The detector's blended peak/RMS level in dB, given the slow level as it stands after this sample.
    float detectorLevelDb (float peakDb, float rmsDb, float slowLevelDb) const noexcept;

    double sampleRate = 48000.0;
    ConfigureOnChange<Settings> settings; // d and the band's coefficients hold the last settings at this rate
    Derived d;

    PreciseStereoBiquad band;
    float peak = 0.0f;
    float meanSquare = 0.0f;
    float slowDb = LevelMath::kRestingLevelDb;
    float gainDb = 0.0f;
    float targetDb = 0.0f;

    // Scratch for one piece: the band's output, the detector's peak and mean square (then both in dB) and the
    // band's gain (in dB, then linear).
    alignas (16) float bandLeft[kStageBlock]{};
    alignas (16) float bandRight[kStageBlock]{};
    alignas (16) float peakLevel[kStageBlock]{};
    alignas (16) float rmsLevel[kStageBlock]{};
    alignas (16) float bandGain[kStageBlock]{};
};
