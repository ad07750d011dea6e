#pragma once

// Level Match: learns how much louder or quieter the processed output is than the input (output minus input
// momentary loudness, smoothed with a time constant in seconds) and trims the dry signal by it in bypass, so
// bypassed and processed sound compare at the same loudness. The engine hands it the input's reading from one
// latency earlier, so both readings describe the same audio and a stop or a start of the programme teaches
// nothing.
class LevelMatch
{
public:
    void reset() noexcept { learnedDb = 0.0f; }

    // Block end, after a block of `numSamples`. Holds while bypassed or in Delta Listen, and while either
    // side is silent (at or below -99 LUFS).
    void learn (bool bypass, bool deltaListen, float inMomentaryLufs, float outMomentaryLufs, int numSamples,
                double sampleRate) noexcept;

    // The gain for the dry signal during one block.
    float dryGain (bool bypass, bool levelMatchOn) const noexcept;

    float learnedDifferenceDb() const noexcept { return learnedDb; }

private:
    float learnedDb = 0.0f;
};
