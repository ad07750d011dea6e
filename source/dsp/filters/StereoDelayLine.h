#pragma once

#include <cstddef>
#include <vector>

// A fixed delay of `length` samples on two channels: the limiter's look-ahead and the engine's
// latency-matched dry path.
class StereoDelayLine
{
public:
    // Sizes the line (at least 1 sample) and clears it. Allocates; never on the audio thread.
    void resize (int length);
    void clear() noexcept;
    int length() const noexcept { return (int) left.size(); }

    // Replaces every sample of a block, in place, by the one `length` positions before it, and keeps the block
    // for the next.
    void exchangeBlock (float* __restrict l, float* __restrict r, int numSamples) noexcept;

    // Copies the next `count` samples to leave the line (at most its length), without moving it.
    void peekNext (float* l, float* r, int count) const noexcept;

private:
    std::vector<float> left, right;
    int index = 0;
};
