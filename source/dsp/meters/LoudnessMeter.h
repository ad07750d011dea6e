#pragma once

#include "dsp/filters/KWeighting.h"
#include "dsp/math/Lanes.h"

#include <vector>

// Momentary, short-term and gated integrated loudness (ITU-R BS.1770-4) of a stereo signal.
// 400 ms blocks every 100 ms; short-term is the mean of the last 30 block powers; integrated gates the
// blocks at -70 LUFS (absolute) and -10 LU (relative) over up to one hour of blocks.
class LoudnessMeter
{
public:
    static constexpr int kShortTermBlocks = 30;
    static constexpr int kShortTermMinBlocks = 15;
    static constexpr int kGatedBlocks = 36000;
    static constexpr float kNoReading = -120.0f;

    // Sizes every buffer; call off the audio thread. With `delayedReadingSamples` the meter also keeps the
    // momentary reading as it was that many samples ago (delayedMomentary).
    void prepare (double sampleRate, int delayedReadingSamples = 0);
    void reset() noexcept;

    void addSample (float left, float right) noexcept { addSamples (&left, &right, 1); }
    // addSample for every sample of a block, a non-finite one as silence.
    void addSamples (const float* left, const float* right, int numSamples) noexcept;

    float momentary() const noexcept;
    // The momentary loudness of the 400 ms that ended `delayedReadingSamples` ago, over the same count of
    // samples as momentary(): what a reading of this signal delayed by that much would show now.
    float delayedMomentary() const noexcept;
    float shortTerm() const noexcept;
    float integrated() const noexcept { return integratedLufs; }

    // Restarts only the integrated reading; momentary and short-term history stay.
    void resetIntegrated() noexcept;

    int windowSamples() const noexcept { return window; }
    int hopSamples() const noexcept { return hop; }

private:
    void addBlock (double power) noexcept;
    void updateIntegrated() noexcept;

    int window = 19200, hop = 4800;
    KWeighting kWeighting;
    int delay = 0;
    // Left and right side by side: each channel's arithmetic is that of a plain double.
    using Pair = lanes::Double2;
    std::vector<double> squares; // the last window + delay squares, left and right of each sample together
    Pair sum{}, delayedSum{};
    int writeIndex = 0, filled = 0, hopCountdown = 4800;

    double shortTermRing[kShortTermBlocks]{};
    int shortTermIndex = 0, shortTermCount = 0;

    std::vector<double> gatedRing;
    int gatedIndex = 0, gatedCount = 0;

    float integratedLufs = kNoReading;
};
