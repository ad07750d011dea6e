#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Maximum over the last `size` pushed values, as a monotonic queue of (value, sample time) pairs:
// amortised constant time per sample whatever the window length.
// The sample counter is 64-bit: a 32-bit one would overflow after 2^31 samples (12.4 hours at 48 kHz),
// and once wrapped the age test would drop a peak one sample after it entered, breaking the look-ahead.
class SlidingMaximum
{
public:
    // Sizes the queue for a window of `size` samples (at least 1). Allocates; call outside the audio thread.
    void prepare (int size);

    // Empties the window; the counter starts at `startTime` (0 normally; tests start it near old limits).
    void reset (std::int64_t startTime = 0) noexcept;

    // Appends one value and returns the largest value among the last `size` pushed.
    float push (float value) noexcept
    {
        const std::int64_t oldest = counter - windowSize;
        while (count > 0 && times[(std::size_t) head] <= oldest)
        {
            head = head + 1 == windowSize ? 0 : head + 1;
            --count;
        }
        while (count > 0 && values[(std::size_t) slot (count - 1)] <= value)
            --count;

        const int tail = slot (count);
        values[(std::size_t) tail] = value;
        times[(std::size_t) tail] = counter;
        ++count;
        ++counter;
        return values[(std::size_t) head];
    }

    // What the maximum will be over the next `count` pushes if none of them brings a larger value: out[j] is the
    // largest value now in the window that is still in it after j + 1 more pushes (lowest if none is).
    void knownMaxima (float* out, int count, float lowest) const noexcept;

    int size() const noexcept { return windowSize; }
    std::int64_t sampleTime() const noexcept { return counter; }

private:
    int slot (int offset) const noexcept
    {
        const int s = head + offset;
        return s >= windowSize ? s - windowSize : s;
    }

    std::vector<float> values;
    std::vector<std::int64_t> times;
    int windowSize = 1;
    int head = 0;
    int count = 0;
    std::int64_t counter = 0;
};
