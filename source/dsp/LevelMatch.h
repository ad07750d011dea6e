#pragma once

// Level Match: learns how much louder or quieter the processed output is than the input (output minus input
// momentary loudness, 0.05 per block) and trims the dry signal by it in bypass, so bypassed and processed
// sound compare at the same loudness.
class LevelMatch
{
public:
    void reset() noexcept { learnedDb = 0.0f; }

    // Block end. Holds while bypassed or in Delta Listen, and while either side is silent (at or below -99 LUFS).
    void learn (bool bypass, bool deltaListen, float inMomentaryLufs, float outMomentaryLufs) noexcept
    {
        if (bypass || deltaListen || inMomentaryLufs <= -99.0f || outMomentaryLufs <= -99.0f)
            return;
        learnedDb += ((outMomentaryLufs - inMomentaryLufs) - learnedDb) * 0.05f;
    }

    // The gain for the dry signal during one block.
    float dryGain (bool bypass, bool levelMatchOn) const noexcept;

    float learnedDifferenceDb() const noexcept { return learnedDb; }

private:
    float learnedDb = 0.0f;
};
