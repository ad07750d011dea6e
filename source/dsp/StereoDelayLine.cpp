/*
 * Sizes and zeroes both channel buffers together and restarts their shared index, which keeps the
 * channels equally long and aligned.
 */
#include "dsp/StereoDelayLine.h"

#include <algorithm>

void StereoDelayLine::resize (int newLength)
{
    left.assign ((std::size_t)std::max (1, newLength), 0.0f);
    right.assign ((std::size_t)std::max (1, newLength), 0.0f);
    index = 0;
}

void StereoDelayLine::clear() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    index = 0;
}
