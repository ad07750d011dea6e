#include "dsp/LevelMeter.h"

#include <algorithm>
#include <cmath>

float amplitudeToDb (float amplitude)
{
    return 20.0f * std::log10 (std::max (1.0e-12f, amplitude));
}

void LevelMeter::prepare (double sampleRate)
{
    rmsCoefficient = (float) (1.0 - std::exp (-1.0 / (0.3 * sampleRate)));
    decay = (float) std::exp (-1.0 / (0.35 * sampleRate));
    reset();
}

void LevelMeter::reset()
{
    peak = 0.0f;
    meanSquare = 0.0f;
    blockMax = 0.0f;
}

float LevelMeter::peakDb() const { return amplitudeToDb (peak); }
float LevelMeter::rmsDb() const { return amplitudeToDb (std::sqrt (std::max (meanSquare, 0.0f))); }
float LevelMeter::blockMaxDb() const { return amplitudeToDb (blockMax); }
