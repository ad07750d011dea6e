#include "dsp/stages/AutoLevel.h"

#include "dsp/math/LevelMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Loudness is measured in 100 ms blocks, the step of a BS.1770 momentary meter.
constexpr double kMeasuringBlockSeconds = 0.1;
// The window's ring holds at least two blocks, so a reading always spans more than the newest one.
constexpr int kFewestBlocks = 2;
// The ride rises in 1.8 s and falls in 0.9 s: slow enough to follow phrases rather than notes, and quicker down
// than up, so a loud passage is caught before a quiet one is lifted.
constexpr double kRiseSeconds = 1.8;
constexpr double kFallSeconds = 0.9;
// The gain reaches the audio through a 25 ms glide, so a step between measuring blocks never clicks.
constexpr double kGlideSeconds = 0.025;
} // namespace

static_assert (listsEveryField<AutoLevel::Settings>, "list the new field in fields()");

AutoLevel::AutoLevel()
{
    configure (Settings{});
}

void AutoLevel::prepare (double sampleRate)
{
    blockLength = std::max (1, int (std::lround (kMeasuringBlockSeconds * sampleRate)));
    const int blocks = std::max (kFewestBlocks, int (std::lround (double (windowSeconds) / kMeasuringBlockSeconds)));
    blockRing.assign (size_t (blocks), 0.0);

    const double blocksPerSecond = sampleRate / blockLength;
    upCoefficient = LevelMath::onePole (kRiseSeconds, blocksPerSecond);
    downCoefficient = LevelMath::onePole (kFallSeconds, blocksPerSecond);
    sampleCoefficient = LevelMath::onePole (kGlideSeconds, sampleRate);

    kWeighting.prepare (sampleRate);
    reset();
}

void AutoLevel::reset() noexcept
{
    std::fill (blockRing.begin(), blockRing.end(), 0.0);
    ringIndex = ringFilled = 0;
    blockSum = 0.0;
    blockCount = 0;
    kWeighting.reset();
    loudness = LoudnessMeter::kNoReading;
    correction = smoothed = 0.0f;
    targetGain = appliedGain = 1.0f;
    gated = true;
}

void AutoLevel::configure (const Settings& s) noexcept
{
    if (! settings.changed (s))
        return;
    on = s.on;
    target = s.targetLufs;
    range = std::max (0.0f, s.rangeDb);
    gate = s.gateLufs;
    windowSeconds = s.windowSeconds;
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
    loudness = float (LevelMath::powerToLufs (total / ringFilled));

    if (! on)
        return;

    const bool open = 2 * ringFilled >= blocks && loudness > gate;
    gated = ! open;
    if (! open)
        return;

    correction = std::clamp (target - loudness, -range, range);
    DynamicsLaws::follow (smoothed, correction, upCoefficient, downCoefficient);
    smoothed = std::clamp (smoothed, -range, range);
    targetGain = LevelMath::dbToGainInFloat (smoothed);
}

float AutoLevel::gainDb() const noexcept
{
    return LevelMath::amplitudeToDb (appliedGain);
}

void AutoLevel::measureBlock (const float* left, const float* right, int numSamples) noexcept
{
    // In runs that end where a measuring block closes, so the loop inside has no test.
    for (int done = 0; done < numSamples;)
    {
        const int run = std::min (numSamples - done, std::max (1, blockLength - blockCount));
        for (int i = done; i < done + run; ++i)
        {
            const auto k = kWeighting.process (left[i], right[i]);
            const float kl = k[0], kr = k[1];
            blockSum += double (kl) * kl + double (kr) * kr;
        }
        done += run;
        blockCount += run;
        if (blockCount >= blockLength)
            closeBlock();
    }
}
