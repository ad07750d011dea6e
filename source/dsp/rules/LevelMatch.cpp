#include "dsp/rules/LevelMatch.h"

#include "dsp/math/DynamicsLaws.h"
#include "dsp/math/LevelMath.h"

#include <algorithm>

namespace
{
// The momentary readings already average 400 ms; a further 200 ms settles the difference between two
// programme changes without following every bar. A time in seconds, so every host block size learns alike.
constexpr double kLearnSeconds = 0.2;

// Below this either side counts as silence: both read -120.691 LUFS then, which would teach 0 dB.
constexpr float kSilenceLufs = -99.0f;
} // namespace

void LevelMatch::learn (bool bypass, bool deltaListen, float inMomentaryLufs, float outMomentaryLufs, int numSamples,
                        double sampleRate) noexcept
{
    if (bypass || deltaListen || inMomentaryLufs <= kSilenceLufs || outMomentaryLufs <= kSilenceLufs)
        return;
    const float coefficient = LevelMath::onePole (kLearnSeconds, sampleRate / std::max (1, numSamples));
    DynamicsLaws::follow (learnedDb, outMomentaryLufs - inMomentaryLufs, coefficient);
}

float LevelMatch::dryGain (bool bypass, bool levelMatchOn) const noexcept
{
    return bypass && levelMatchOn ? LevelMath::dbToGainInFloat (learnedDb) : 1.0f;
}
