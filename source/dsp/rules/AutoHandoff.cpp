#include "dsp/rules/AutoHandoff.h"

#include "dsp/math/DynamicsLaws.h"
#include "dsp/math/LevelMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The thresholds move 0.5 dB per dB of error per second, within +-24 dB.
constexpr double kOffsetDbPerErrorDbPerSecond = 0.5;
constexpr float kMaxOffsetDb = 24.0f;

// The crest factor that steers the shares follows the input within about an eighth of a second: quickly
// enough for a change of programme, slowly enough to ignore a single hit. A time in seconds, so every host
// block size gives the same reading.
constexpr double kCrestSmoothingSeconds = 0.125;

// The limiter's share grows as the crest factor rises from 4 dB (dense, already limited programme) to 18 dB
// (open, peaky programme); readings are taken as at most 30 dB.
constexpr float kMaxCrestDb = 30.0f;
constexpr float kLowCrestDb = 4.0f;
constexpr float kCrestSpanDb = 14.0f;
// Across that span the Dynamic EQ gives up 0.05 and the compressor 0.25 of the whole to the limiter.
constexpr float kDeqShareGivenUp = 0.05f;
constexpr float kCompShareGivenUp = 0.25f;

// The reduction the programme needs is taken as at most 12 dB; under half a dB the thresholds stay.
constexpr float kMaxDemandDb = 12.0f;
constexpr float kLeastDemandDb = 0.5f;
// An offset moving by more than this reconfigures the stages inside the block.
constexpr float kOffsetChangeDb = 0.002f;
} // namespace

void AutoHandoff::reset() noexcept
{
    clearOffsets();
    std::copy (std::begin (kStartShares), std::end (kStartShares), std::begin (shares));
    crest = 0.0f;
}

void AutoHandoff::clearOffsets() noexcept
{
    std::fill (std::begin (offsets), std::end (offsets), 0.0f);
}

bool AutoHandoff::update (const Inputs& in) noexcept
{
    if (! in.on)
    {
        clearOffsets();
        return false;
    }

    bool changed = false;
    for (int k = 0; k < kNumStages; ++k)
    {
        if (! in.stageOn[k] && offsets[k] != 0.0f)
        {
            offsets[k] = 0.0f;
            changed = true;
        }
    }

    // The limiter's share grows from 0.25 to 0.55 as the crest factor rises from 4 to 18 dB.
    const float t = std::clamp ((std::clamp (crest, 0.0f, kMaxCrestDb) - kLowCrestDb) / kCrestSpanDb, 0.0f, 1.0f);
    shares[dynamicEq] = kStartShares[dynamicEq] - kDeqShareGivenUp * t;
    shares[compressor] = kStartShares[compressor] - kCompShareGivenUp * t;
    shares[limiter] = 1.0f - shares[dynamicEq] - shares[compressor];

    float actual[kNumStages];
    actual[dynamicEq] = std::abs (in.deqGainDb);
    actual[compressor] = std::abs (in.compGrDb);
    actual[limiter] = std::abs (in.limGrDb);
    const float overCeiling = std::max (in.inPeakDb[0], in.inPeakDb[1]) - in.limCeilingDb;
    const float demand = std::clamp (std::max (overCeiling, actual[dynamicEq] + actual[compressor] + actual[limiter]),
                                     0.0f, kMaxDemandDb);
    if (demand < kLeastDemandDb)
        return changed;

    const float rate = float (kOffsetDbPerErrorDbPerSecond * in.numSamples / in.sampleRate);
    for (int k = 0; k < kNumStages; ++k)
    {
        if (! in.stageOn[k])
            continue;
        const float candidate =
            std::clamp (offsets[k] - (demand * shares[k] - actual[k]) * rate, -kMaxOffsetDb, kMaxOffsetDb);
        if (std::abs (candidate - offsets[k]) > kOffsetChangeDb)
            changed = true;
        offsets[k] = candidate;
    }
    return changed;
}

void AutoHandoff::updateCrest (const float inPeakDb[2], const float inRmsDb[2], int numSamples,
                               double sampleRate) noexcept
{
    const float instant = std::max (inPeakDb[0], inPeakDb[1]) - 0.5f * (inRmsDb[0] + inRmsDb[1]);
    DynamicsLaws::follow (crest, instant,
                          LevelMath::onePole (kCrestSmoothingSeconds, sampleRate / std::max (1, numSamples)));
}
