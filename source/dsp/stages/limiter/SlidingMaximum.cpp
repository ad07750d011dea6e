#include "dsp/stages/limiter/SlidingMaximum.h"

#include <algorithm>

void SlidingMaximum::prepare (int size)
{
    windowSize = std::max (1, size);
    // After the expired entries leave, at most size - 1 remain, so size slots always hold the new one.
    values.assign ((size_t) windowSize, 0.0f);
    times.assign ((size_t) windowSize, 0);
    reset();
}

void SlidingMaximum::reset (std::int64_t startTime) noexcept
{
    head = 0;
    count = 0;
    counter = startTime;
}

void SlidingMaximum::knownMaxima (float* out, int count, float lowest) const noexcept
{
    // The queue falls in value from the front, so the largest value left is the first entry not yet expired.
    int entry = 0;
    for (int j = 0; j < count; ++j)
    {
        const std::int64_t expiredUpTo = counter + j - windowSize;
        while (entry < this->count && times[(std::size_t) slot (entry)] <= expiredUpTo)
            ++entry;
        out[j] = entry < this->count ? values[(std::size_t) slot (entry)] : lowest;
    }
}
