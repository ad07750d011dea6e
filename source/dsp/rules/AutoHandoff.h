#pragma once

#include "dsp/math/LevelMath.h"

// Auto-Handoff: shares the gain reduction the programme needs between the Dynamic EQ, the Compressor and the
// Limiter by moving their thresholds with offsets of up to +-24 dB, steered by the input crest
// factor. Runs once per block from the previous block's readings.
class AutoHandoff
{
public:
    // The stages it steers, in chain order; they index its offsets, shares and inputs.
    enum Stage
    {
        dynamicEq,
        compressor,
        limiter,
        kNumStages
    };

    // The shares on programme with a low crest factor, where they start: the compressor does most of the
    // work, the limiter a quarter. As the crest factor rises the limiter's share grows (update).
    static constexpr float kStartShares[kNumStages] = { 0.2f, 0.55f, 1.0f - 0.2f - 0.55f }; // by Stage

    // The previous block's readings and this block's switches.
    struct Inputs
    {
        bool on = false;
        bool stageOn[kNumStages] = { true, true, true }; // deqOn, compOn, limOn
        float limCeilingDb = -1.0f;
        float inPeakDb[2] = { LevelMath::kNoLevelDb, LevelMath::kNoLevelDb };
        float deqGainDb = 0.0f; // signed
        float compGrDb = 0.0f;
        float limGrDb = 0.0f;
        int numSamples = 0; // of the block about to run
        double sampleRate = 48000.0;
    };

    void reset() noexcept;
    void clearOffsets() noexcept;

    // Moves the offsets; returns true when one moved by more than 0.002 dB, so the stages should be
    // reconfigured inside this block. Smaller steps are kept too and act from the next block on, so the
    // offsets integrate at the same rate whatever the host's block size. A stage that is switched off takes
    // no part: its offset stays 0, so switching it back on never starts from a stale threshold.
    bool update (const Inputs& in) noexcept;

    // Block end, after a block of `numSamples`: smooths the input crest factor with a time constant in
    // seconds, so every host block size gives the same reading.
    void updateCrest (const float inPeakDb[2], const float inRmsDb[2], int numSamples, double sampleRate) noexcept;

    float offsetDb (Stage stage) const noexcept { return offsets[stage]; }
    float share (Stage stage) const noexcept { return shares[stage]; }
    float crestDb() const noexcept { return crest; }

private:
    float offsets[kNumStages] = { 0.0f, 0.0f, 0.0f };
    float shares[kNumStages] = { kStartShares[0], kStartShares[1], kStartShares[2] };
    float crest = 0.0f;
};
