/*
 * Measures loudness in the manner of BS.1770 from K-weighted squares. Each sample updates running
 * sums over a 400 ms window, which the momentary readings use directly. Every 100 ms the window's
 * mean power becomes one block, which feeds the short-term ring and, if loud enough, the gated
 * ring behind the integrated value. prepare must come before the first sample, because it sizes
 * the rings.
 */
#include "dsp/LoudnessMeter.h"

#include "dsp/LevelMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
float powerToLufs (double power)
{
    return float (LevelMath::powerToLufs (power));
}
} // namespace

void LoudnessMeter::prepare (double sampleRate, int delayedReadingSamples)
{
    // At 48 kHz the window is 19200 samples and the hop 4800, so consecutive blocks overlap by
    // three quarters.
    window = std::max (256, int (std::lround (0.4 * sampleRate)));
    hop = std::max (1, int (std::lround (0.1 * sampleRate)));
    delay = std::max (0, delayedReadingSamples);
    kLeft.prepare (sampleRate);
    kRight.prepare (sampleRate);
    squaresLeft.assign (size_t (window + delay), 0.0);
    squaresRight.assign (size_t (window + delay), 0.0);
    gatedRing.assign (size_t (kGatedBlocks), 0.0);
    reset();
}

void LoudnessMeter::reset() noexcept
{
    kLeft.reset();
    kRight.reset();
    std::fill (squaresLeft.begin(), squaresLeft.end(), 0.0);
    std::fill (squaresRight.begin(), squaresRight.end(), 0.0);
    sumLeft = sumRight = 0.0;
    delayedSumLeft = delayedSumRight = 0.0;
    writeIndex = filled = 0;
    hopCountdown = hop;
    std::fill (std::begin (shortTermRing), std::end (shortTermRing), 0.0);
    shortTermIndex = shortTermCount = 0;
    std::fill (gatedRing.begin(), gatedRing.end(), 0.0);
    gatedIndex = gatedCount = 0;
    integratedLufs = kNoReading;
}

void LoudnessMeter::addSample (float left, float right) noexcept
{
    const double kl = kLeft.process (left);
    const double kr = kRight.process (right);
    const double zl = kl * kl;
    const double zr = kr * kr;

    // Read what leaves each window before the new square takes its slot: the ring holds window + delay squares.
    const int size = window + delay;
    // Steps back from the write position with one wrap. Going back the full ring size lands on the
    // write slot itself, which still holds the oldest square.
    const auto back = [this, size] (int samples) { return size_t (writeIndex >= samples ? writeIndex - samples : writeIndex - samples + size); };
    const size_t leaving = back (window);
    if (delay > 0)
    {
        // The delayed window ends `delay` samples in the past: it gains the square written that
        // long ago and loses the one a full window older.
        const size_t entering = back (delay), leavingDelayed = back (window + delay);
        delayedSumLeft += squaresLeft[entering] - squaresLeft[leavingDelayed];
        delayedSumRight += squaresRight[entering] - squaresRight[leavingDelayed];
    }
    sumLeft += zl - squaresLeft[leaving];
    sumRight += zr - squaresRight[leaving];
    squaresLeft[size_t (writeIndex)] = zl;
    squaresRight[size_t (writeIndex)] = zr;
    if (++writeIndex == size)
        writeIndex = 0;
    filled = std::min (filled + 1, window);

    if (--hopCountdown > 0)
        return;
    hopCountdown = hop;
    // No block is made from a partly filled window, so at 48 kHz the first one comes with the
    // fourth hop.
    if (filled < window)
        return;

    addBlock ((sumLeft + sumRight) / window);
}

void LoudnessMeter::addBlock (double power) noexcept
{
    shortTermRing[shortTermIndex] = power;
    shortTermIndex = (shortTermIndex + 1) % kShortTermBlocks;
    shortTermCount = std::min (shortTermCount + 1, kShortTermBlocks);

    // Absolute gate: blocks at or below -70 LUFS never enter the ring, so silence does not pull
    // the integrated value down. Once the ring is full, the newest block replaces the oldest.
    if (LevelMath::powerToLufs (power) > -70.0)
    {
        gatedRing[size_t (gatedIndex)] = power;
        gatedIndex = (gatedIndex + 1) % kGatedBlocks;
        gatedCount = std::min (gatedCount + 1, kGatedBlocks);
    }

    updateIntegrated();
}

// Rescans the whole gated ring at every block: bounded (two passes over at most 36000 doubles per 100 ms).
void LoudnessMeter::updateIntegrated() noexcept
{
    if (gatedCount == 0)
    {
        integratedLufs = kNoReading;
        return;
    }

    const double* blocks = gatedRing.data();
    double total = 0.0;
    for (int i = 0; i < gatedCount; ++i)
        total += blocks[i];
    // A tenth of the mean power is 10 LU below it. Blocks of 1.0 and 0.01 average 0.505, so the
    // gate is 0.0505, the quiet block drops out and the result is the loudness of 1.0.
    const double relativeGate = 0.1 * (total / gatedCount);

    double loudTotal = 0.0;
    int loudCount = 0;
    for (int i = 0; i < gatedCount; ++i)
    {
        if (blocks[i] > relativeGate)
        {
            loudTotal += blocks[i];
            ++loudCount;
        }
    }

    // The fallback to the ungated mean keeps an empty selection from dividing by zero.
    integratedLufs = powerToLufs (loudCount > 0 ? loudTotal / loudCount : total / gatedCount);
}

float LoudnessMeter::momentary() const noexcept
{
    // Needs a quarter of the window, about 100 ms. Dividing by the samples gathered so far, not by
    // the window length, keeps early readings from coming out too low.
    if (filled == 0 || filled < window / 4)
        return kNoReading;
    return powerToLufs (sumLeft / filled + sumRight / filled);
}

float LoudnessMeter::delayedMomentary() const noexcept
{
    if (filled == 0 || filled < window / 4)
        return kNoReading;
    return powerToLufs (delayedSumLeft / filled + delayedSumRight / filled);
}

float LoudnessMeter::shortTerm() const noexcept
{
    if (shortTermCount == 0 || shortTermCount < kShortTermMinBlocks)
        return kNoReading;
    // Ungated: quiet blocks count too. The order in the ring does not matter to a sum, and until
    // the ring is full its used entries are the first shortTermCount ones.
    double total = 0.0;
    for (int i = 0; i < shortTermCount; ++i)
        total += shortTermRing[i];
    return powerToLufs (total / shortTermCount);
}

// Entries beyond the count are never read, so emptying the ring needs no clearing pass.
void LoudnessMeter::resetIntegrated() noexcept
{
    // The momentary sums and the short-term ring are left alone, so only the integrated reading
    // starts over.
    gatedIndex = gatedCount = 0;
    integratedLufs = kNoReading;
}
