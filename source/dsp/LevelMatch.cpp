/*
 * Gives bypass its dry trim: a learned -6 dB becomes a gain of about 0.501.
 */
#include "dsp/LevelMatch.h"

#include <cmath>

float LevelMatch::dryGain (bool bypass, bool levelMatchOn) const noexcept
{
    return bypass && levelMatchOn ? std::pow (10.0f, learnedDb / 20.0f) : 1.0f;
}
