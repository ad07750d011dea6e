#pragma once

#include "dsp/filters/KWeighting.h"
#include "dsp/math/DynamicsLaws.h"
#include "dsp/meters/LoudnessMeter.h"
#include "dsp/stages/StageBlock.h"

#include <vector>

// The slow loudness ride: measures its own input in 100 ms K-weighted blocks over a 2.5 s ring and moves
// a gain of at most +-range dB toward the target (1.8 s up, 0.9 s down, 25 ms audio glide). Below the gate
// the gain holds, so silence never lifts the noise floor. The measurement runs whether or not it is on.
class AutoLevel
{
public:
    // The loudness is judged over the last 2.5 s: long enough to ride phrases rather than notes.
    static constexpr float kWindowSeconds = 2.5f;
    // Below -50 LUFS the gain holds: fades and silence are not lifted.
    static constexpr float kGateLufs = -50.0f;

    // Auto Level's configuration in its own terms, filled from the engine's record by autoLevelSettings()
    // (StageSettings.h). A new Auto Level starts switched off, with the engine's window and gate.
    struct Settings
    {
        bool on = false;
        float targetLufs = 0.0f;
        float rangeDb = 0.0f;
        float gateLufs = kGateLufs;
        float windowSeconds = kWindowSeconds; // the ring is sized for it by prepare

        auto fields() const noexcept { return std::tie (on, targetLufs, rangeDb, gateLufs, windowSeconds); }
    };

    AutoLevel();

    // Sizes the block ring for the window of the last settings; call off the audio thread.
    void prepare (double sampleRate);
    void reset() noexcept;

    // Once per block; settings equal to the last ones cost nothing. While off the gain is unity and the
    // correction 0. A new window acts from the next prepare.
    void configure (const Settings& settings) noexcept;

    // The block in place: sample by sample while on, the measurement alone while off.
    void processBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
    {
        if (! on)
        {
            measureBlock (left, right, numSamples);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
            processSample (left[i], right[i]);
    }

    float gainDb() const noexcept;
    bool gateHolding() const noexcept { return gated; }
    float loudnessLufs() const noexcept { return loudness; }
    float correctionDb() const noexcept { return correction; }
    float smoothedDb() const noexcept { return smoothed; }
    int numBlocks() const noexcept { return int (blockRing.size()); }

private:
    void processSample (float& left, float& right) noexcept
    {
        const auto k = kWeighting.process (left, right);
        const float kl = k[0], kr = k[1];
        blockSum += double (kl) * kl + double (kr) * kr;
        if (++blockCount >= blockLength)
            closeBlock();

        if (on)
        {
            DynamicsLaws::follow (appliedGain, targetGain, sampleCoefficient);
            left *= appliedGain;
            right *= appliedGain;
        }
    }

    void closeBlock() noexcept;
    // What processBlock does while the ride is off: the measurement alone, so switching on starts settled.
    void measureBlock (const float* left, const float* right, int numSamples) noexcept;

    ConfigureOnChange<Settings> settings;
    bool on = false;
    float target = 0.0f, range = 0.0f, gate = 0.0f;
    float windowSeconds = 0.0f;

    int blockLength = 4800;
    std::vector<double> blockRing;
    int ringIndex = 0, ringFilled = 0;
    double blockSum = 0.0;
    int blockCount = 0;
    KWeighting kWeighting;

    float loudness = LoudnessMeter::kNoReading;
    float correction = 0.0f, smoothed = 0.0f;
    float targetGain = 1.0f, appliedGain = 1.0f;
    bool gated = true;

    float upCoefficient = 0.0f, downCoefficient = 0.0f, sampleCoefficient = 0.0f;
};
