#include "dsp/SlidingMaximum.h"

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
