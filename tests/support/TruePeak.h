#pragma once

// The true peak of a stereo signal as libebur128 measures it (4x oversampled below 96 kHz, 2x at 96 kHz): an
// interpolator of its own, independent of the limiter's detector. Link corvane_ebur128.

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace truepeak
{
inline double truePeakDb (const float* left, const float* right, std::size_t length, double sampleRate)
{
    ebur128_state* meter = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames (2 * length);
    for (std::size_t i = 0; i < length; ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    ebur128_add_frames_float (meter, frames.data(), length);
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak (meter, channel, &channelPeak) == EBUR128_SUCCESS)
            peak = std::max (peak, channelPeak);
    }
    ebur128_destroy (&meter);
    return 20.0 * std::log10 (std::max (1e-12, peak));
}

inline double truePeakDb (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    return truePeakDb (left.data(), right.data(), std::min (left.size(), right.size()), sampleRate);
}
} // namespace truepeak
