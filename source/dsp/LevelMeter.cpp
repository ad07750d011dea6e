/*
 * Sets up and reads a peak and RMS meter whose state stays linear. Decibels are worked out only
 * when a reading is asked for, and the 1e-12 floor makes silence read -240 dB, not minus infinity.
 */
#include "dsp/LevelMeter.h"

#include "dsp/LevelMath.h"

#include <algorithm>
#include <cmath>

void LevelMeter::prepare (double sampleRate)
{
    rmsCoefficient = LevelMath::onePole (0.3, sampleRate);
    decay = (float)std::exp (-1.0 / (0.35 * sampleRate));
    reset();
}

void LevelMeter::reset()
{
    peak = 0.0f;
    meanSquare = 0.0f;
    blockMax = 0.0f;
}

float LevelMeter::peakDb() const
{
    return LevelMath::amplitudeToDbByLog10 (peak);
}
float LevelMeter::rmsDb() const
{
    return LevelMath::amplitudeToDbByLog10 (std::sqrt (std::max (meanSquare, 0.0f)));
}
float LevelMeter::blockMaxDb() const
{
    return LevelMath::amplitudeToDbByLog10 (blockMax);
}
