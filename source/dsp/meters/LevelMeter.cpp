/*
 * Tracks a peak envelope, a block maximum and a running mean square for a stereo pair and reads
 * them out in dB. prepare derives the two rate-dependent coefficients, so it has to run before
 * samples arrive. processBlock carries both meters' state through vector lanes and writes it back,
 * so one block continues from the last.
 */
#include "dsp/meters/LevelMeter.h"

#include "dsp/math/DynamicsLaws.h"
#include "dsp/math/LevelMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

void LevelMeter::prepare (double sampleRate)
{
    rmsCoefficient = LevelMath::onePole (0.3, sampleRate);
    // The per-sample factor that leaves 1/e of the peak after 0.35 s: at 48 kHz, exp(-1/16800),
    // about 0.99994.
    decay = (float) std::exp (-1.0 / (0.35 * sampleRate));
    reset();
}

void LevelMeter::reset()
{
    peak = 0.0f;
    meanSquare = 0.0f;
    blockMax = 0.0f;
}

void LevelMeter::processBlock (LevelMeter& leftMeter, LevelMeter& rightMeter, const float* left, const float* right,
                               int numSamples)
{
    using Lanes = LevelMath::Lanes;
    Lanes peak = { leftMeter.peak, rightMeter.peak, 0.0f, 0.0f };
    // Continues from the meters' stored maxima, so startBlock has to clear them before a new
    // block.
    Lanes blockMax = { leftMeter.blockMax, rightMeter.blockMax, 0.0f, 0.0f };
    Lanes meanSquare = { leftMeter.meanSquare, rightMeter.meanSquare, 0.0f, 0.0f };
    const Lanes decay = { leftMeter.decay, rightMeter.decay, 0.0f, 0.0f };
    const Lanes rmsCoefficient = { leftMeter.rmsCoefficient, rightMeter.rmsCoefficient, 0.0f, 0.0f };
    const Lanes zero = {};
    const Lanes largest = { std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0.0f, 0.0f };

    for (int i = 0; i < numSamples; ++i)
    {
        const Lanes raw = { left[i], right[i], 0.0f, 0.0f };
        // The magnitude with the sign bit cleared. A sample is finite exactly when its magnitude is at most the
        // largest float (a NaN compares false). process() keeps -0 for -0, but a zero never passes the envelopes.
        const Lanes magnitude = lanes::bitCast<Lanes> (lanes::bitCast<lanes::Int4> (raw) & 0x7fffffff);
        const auto finite = magnitude <= largest;
        const Lanes x = lanes::select (finite, raw, zero);
        const Lanes a = lanes::select (finite, magnitude, zero);
        // From a peak of 0.5, a sample of 0.8 sets 0.8 at once; a following 0.3 leaves 0.8 times
        // decay.
        peak = lanes::select (a > peak, a, peak * decay);
        blockMax = lanes::select (a > blockMax, a, blockMax);
        DynamicsLaws::follow (meanSquare, x * x, rmsCoefficient);
    }

    leftMeter.peak = peak[0];
    rightMeter.peak = peak[1];
    leftMeter.blockMax = blockMax[0];
    rightMeter.blockMax = blockMax[1];
    leftMeter.meanSquare = meanSquare[0];
    rightMeter.meanSquare = meanSquare[1];
}

float LevelMeter::peakDb() const
{
    return LevelMath::amplitudeToDb (peak);
}
float LevelMeter::rmsDb() const
{
    // The root comes first because the conversion takes an amplitude: a mean square of 0.25 gives
    // 0.5, about -6 dB.
    return LevelMath::amplitudeToDb (std::sqrt (std::max (meanSquare, 0.0f)));
}
float LevelMeter::blockMaxDb() const
{
    return LevelMath::amplitudeToDb (blockMax);
}
