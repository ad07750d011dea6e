#include "dsp/meters/LoudnessMeter.h"

#include "dsp/math/LevelMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    window = std::max (256, int (std::lround (0.4 * sampleRate)));
    hop = std::max (1, int (std::lround (0.1 * sampleRate)));
    delay = std::max (0, delayedReadingSamples);
    kWeighting.prepare (sampleRate);
    squares.assign (2 * size_t (window + delay), 0.0);
    gatedRing.assign (size_t (kGatedBlocks), 0.0);
    reset();
}

void LoudnessMeter::reset() noexcept
{
    kWeighting.reset();
    std::fill (squares.begin(), squares.end(), 0.0);
    sum = delayedSum = Pair{};
    writeIndex = filled = 0;
    hopCountdown = hop;
    std::fill (std::begin (shortTermRing), std::end (shortTermRing), 0.0);
    shortTermIndex = shortTermCount = 0;
    std::fill (gatedRing.begin(), gatedRing.end(), 0.0);
    gatedIndex = gatedCount = 0;
    integratedLufs = kNoReading;
}

void LoudnessMeter::addSamples (const float* left, const float* right, int numSamples) noexcept
{
    using Lanes = LevelMath::Lanes;
    const Lanes largest = { std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0.0f, 0.0f };

    // Local copies keep the filter and the sums in registers through the loop; the ring's read positions step
    // along instead of being worked out again for every sample.
    KWeighting kw = kWeighting;
    Pair s = sum, ds = delayedSum;
    const int size = window + delay;
    const auto back = [this, size] (int samples)
    { return writeIndex >= samples ? writeIndex - samples : writeIndex - samples + size; };
    int write = writeIndex, leaving = back (window), entering = back (delay);
    double* const ring = squares.data();
    const auto at = [ring] (int index)
    {
        Pair p;
        std::memcpy (&p, ring + 2 * index, sizeof p);
        return p;
    };

    // In runs that end at the next hop or where a ring position wraps, so the loop inside tests neither.
    for (int i = 0; i < numSamples;)
    {
        const int run = std::min ({ numSamples - i, hopCountdown, size - write, size - leaving, size - entering });
        for (int j = 0; j < run; ++j)
        {
            // A sample is finite exactly when its magnitude is at most the largest float (a NaN compares false).
            const Lanes raw = { left[i + j], right[i + j], 0.0f, 0.0f };
            const Lanes magnitude = lanes::bitCast<Lanes> (lanes::bitCast<lanes::Int4> (raw) & 0x7fffffff);
            const Lanes x = lanes::select (magnitude <= largest, raw, Lanes{});
            const Lanes k = kw.process (x);
            const Pair y = { k[0], k[1] };
            const Pair z = y * y;

            // Read what leaves each window before the new square takes its slot: the ring holds window + delay
            // squares, so with a delayed reading the oldest, in the slot about to be written, leaves that window.
            if (delay > 0)
                ds += at (entering + j) - at (write + j);
            s += z - at (leaving + j);
            std::memcpy (ring + 2 * (write + j), &z, sizeof z);
        }
        i += run;
        write = write + run == size ? 0 : write + run;
        leaving = leaving + run == size ? 0 : leaving + run;
        entering = entering + run == size ? 0 : entering + run;
        filled = std::min (filled + run, window);

        hopCountdown -= run;
        if (hopCountdown > 0)
            continue;
        hopCountdown = hop;
        if (filled < window)
            continue;
        addBlock ((s[0] + s[1]) / window);
    }

    kWeighting = kw;
    sum = s;
    delayedSum = ds;
    writeIndex = write;
}

void LoudnessMeter::addBlock (double power) noexcept
{
    shortTermRing[shortTermIndex] = power;
    shortTermIndex = (shortTermIndex + 1) % kShortTermBlocks;
    shortTermCount = std::min (shortTermCount + 1, kShortTermBlocks);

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

    integratedLufs = powerToLufs (loudCount > 0 ? loudTotal / loudCount : total / gatedCount);
}

float LoudnessMeter::momentary() const noexcept
{
    if (filled == 0 || filled < window / 4)
        return kNoReading;
    return powerToLufs (sum[0] / filled + sum[1] / filled);
}

float LoudnessMeter::delayedMomentary() const noexcept
{
    if (filled == 0 || filled < window / 4)
        return kNoReading;
    return powerToLufs (delayedSum[0] / filled + delayedSum[1] / filled);
}

float LoudnessMeter::shortTerm() const noexcept
{
    if (shortTermCount == 0 || shortTermCount < kShortTermMinBlocks)
        return kNoReading;
    double total = 0.0;
    for (int i = 0; i < shortTermCount; ++i)
        total += shortTermRing[i];
    return powerToLufs (total / shortTermCount);
}

// Entries beyond the count are never read, so emptying the ring needs no clearing pass.
void LoudnessMeter::resetIntegrated() noexcept
{
    gatedIndex = gatedCount = 0;
    integratedLufs = kNoReading;
}
