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
    int length() const noexcept { return (int)left.size(); }

    // Returns the sample `length` positions back and stores the new one in its place.
    void exchange (float& l, float& r) noexcept
    {
        const float oldL = left[(std::size_t)index], oldR = right[(std::size_t)index];
        left[(std::size_t)index] = l;
        right[(std::size_t)index] = r;
        l = oldL;
        r = oldR;
        if (++index == (int)left.size())
            index = 0;
    }

private:
    std::vector<float> left, right;
    int index = 0;
};
