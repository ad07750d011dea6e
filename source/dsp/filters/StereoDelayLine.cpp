/*
 * Keeps one circular buffer per channel with a shared index at the oldest sample, which is both
 * the next to leave and the slot the next input takes.
 */
#include "dsp/filters/StereoDelayLine.h"

#include <algorithm>

void StereoDelayLine::resize (int newLength)
{
    // The minimum of 1 matters: at length 0 every run in exchangeBlock would be 0 and its loop
    // would never end.
    left.assign ((std::size_t) std::max (1, newLength), 0.0f);
    right.assign ((std::size_t) std::max (1, newLength), 0.0f);
    index = 0;
}

void StereoDelayLine::clear() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    index = 0;
}

void StereoDelayLine::exchangeBlock (float* __restrict l, float* __restrict r, int numSamples) noexcept
{
    // In runs that end where the line wraps, so the loop inside has no wrap to test.
    const int size = length();
    for (int done = 0; done < numSamples;)
    {
        // With length 4, index 3 and 6 samples, the runs are 1, 4 and 1, leaving index at 1.
        // Blocks longer than the line work because later runs collect what earlier ones stored.
        const int run = std::min (numSamples - done, size - index);
        float* const lineL = left.data() + index;
        float* const lineR = right.data() + index;
        float* const blockL = l + done;
        float* const blockR = r + done;
        for (int i = 0; i < run; ++i)
        {
            std::swap (lineL[i], blockL[i]);
            std::swap (lineR[i], blockR[i]);
        }
        done += run;
        index = index + run == size ? 0 : index + run;
    }
}

void StereoDelayLine::peekNext (float* l, float* r, int count) const noexcept
{
    const int size = length();
    for (int i = 0, at = index; i < count; ++i, at = at + 1 == size ? 0 : at + 1)
    {
        l[i] = left[(std::size_t) at];
        r[i] = right[(std::size_t) at];
    }
}
