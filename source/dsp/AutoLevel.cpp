/*
 * Measures loudness in 0.1 s blocks and turns its distance from a target into a slowly moving
 * gain. closeBlock puts a finished block's mean into a ring, averages the ring and updates
 * targetGain, holding it while the gate is shut. prepare must come first, since it sizes that ring
 * and derives the coefficients.
 */
#include "dsp/AutoLevel.h"

#include <algorithm>
#include <cmath>

void AutoLevel::prepare (double sampleRate, float windowSeconds)
{
    blockLength = std::max (1, int (std::lround (0.1 * sampleRate)));
    const int blocks = std::max (2, int (std::lround (double (windowSeconds) / 0.1)));
    blockRing.assign (size_t (blocks), 0.0);

    const double blockSeconds = blockLength / sampleRate;
    // These two act once per block, not per sample: about 0.054 up and 0.105 down, so the gain
    // falls faster than it rises.
    upCoefficient = float (1.0 - std::exp (-blockSeconds / 1.8));
    downCoefficient = float (1.0 - std::exp (-blockSeconds / 0.9));
    sampleCoefficient = float (1.0 - std::exp (-1.0 / (0.025 * sampleRate)));

    kLeft.prepare (sampleRate);
    kRight.prepare (sampleRate);
    reset();
}

void AutoLevel::reset() noexcept
{
    std::fill (blockRing.begin(), blockRing.end(), 0.0);
    ringIndex = ringFilled = 0;
    blockSum = 0.0;
    blockCount = 0;
    kLeft.reset();
    kRight.reset();
    loudness = -120.0f;
    correction = smoothed = 0.0f;
    targetGain = appliedGain = 1.0f;
    gated = true;
}

void AutoLevel::configure (bool isOn, float targetLufs, float rangeDb, float gateLufs) noexcept
{
    on = isOn;
    target = targetLufs;
    range = std::max (0.0f, rangeDb);
    gate = gateLufs;
    if (! on)
    {
        correction = smoothed = 0.0f;
        targetGain = appliedGain = 1.0f;
    }
}

void AutoLevel::closeBlock() noexcept
{
    const int blocks = int (blockRing.size());
    blockRing[size_t (ringIndex)] = blockSum / std::max (blockCount, 1);
    blockSum = 0.0;
    blockCount = 0;
    ringIndex = (ringIndex + 1) % blocks;
    ringFilled = std::min (ringFilled + 1, blocks);

    double total = 0.0;
    for (int i = 0; i < ringFilled; ++i)
        total += blockRing[size_t (i)];
    loudness = float (10.0 * std::log10 (std::max (total / ringFilled, 1e-12)) - 0.691);

    if (! on)
        return;

    // With 30 blocks the gate can open from the 15th on; while it is shut, smoothed and targetGain
    // keep their last values.
    const bool open = 2 * ringFilled >= blocks && loudness > gate;
    gated = ! open;
    if (! open)
        return;

    // A target of -14 and a loudness of -20 ask for +6 dB; from 0, one block moves smoothed by
    // about 0.32 dB.
    correction = std::clamp (target - loudness, -range, range);
    smoothed += (correction - smoothed) * (smoothed > correction ? downCoefficient : upCoefficient);
    smoothed = std::clamp (smoothed, -range, range);
    targetGain = std::pow (10.0f, smoothed / 20.0f);
}

float AutoLevel::gainDb() const noexcept
{
    return 20.0f * std::log10 (std::max (1e-12f, appliedGain));
}
