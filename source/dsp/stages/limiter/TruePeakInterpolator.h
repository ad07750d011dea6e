#pragma once

#include <algorithm>
#include <cmath>

// The limiter's inter-sample peak detector: a Kaiser-windowed sinc split into M polyphase branches of
// 16 taps each (M = 2 or 4). Each branch estimates the signal at one fractional position between two
// samples about 7.5 samples back; the input samples themselves are part of the peak too. No latency.
class TruePeakInterpolator
{
public:
    static constexpr int kTapsPerPhase = 16;
    static constexpr int kMaxCoefficients = 128;
    static constexpr int kHistorySize = 64;

    TruePeakInterpolator() { buildFilter (1); }

    // Rebuilds the filter only when the factor changes (1, 2 or 4; 1 means sample peaks only).
    // The history moves over to the new factor's layout, so a new factor reads the past at once.
    void setFactor (int newFactor)
    {
        if (newFactor == factor)
            return;
        const bool wasBy4 = factor == 4;
        buildFilter (newFactor);
        if (wasBy4 != (factor == 4))
            moveHistory (wasBy4);
    }

    int oversamplingFactor() const noexcept { return factor; }
    int numCoefficients() const noexcept { return kTapsPerPhase * factor; }
    // Coefficient i of the designed filter, phase p holding i = p, p + M, p + 2M, ...
    float coefficient (int i) const noexcept { return coefficients[i]; }

    void reset() noexcept;

    // Stores one stereo sample in the history and returns the detector peak.
    float push (float left, float right) noexcept
    {
        index = (index + 1) & (kHistorySize - 1);
        // Only the layout in use is kept (the 2x one also at 1x, where nothing reads it).
        if (factor == 4)
            storeLanes<4> (historyBy4, left, right);
        else
            storeLanes<2> (historyBy2, left, right);

        float peak = std::max (std::abs (left), std::abs (right));
        const int oldest = index + kHistorySize - (kTapsPerPhase - 1);
        if (factor == 2)
            peak = std::max (peak, lanePeak<2> (lanesBy2, historyBy2 + 4 * oldest));
        else if (factor == 4)
            peak = std::max (peak, lanePeak<4> (lanesBy4, historyBy4 + 8 * oldest));
        return peak;
    }

private:
    void buildFilter (int newFactor);
    // Copies every stored sample from the other layout into the one the factor now uses.
    void moveHistory (bool fromBy4) noexcept;

    // The history keeps every sample as a record of 2M lanes, M copies of the left sample then M of the
    // right, twice (at index and index + 64), so the newest 16 records are contiguous, oldest first, at any
    // index. The taps are laid out the same way (per tap, phases 0..M-1 twice), which makes the filter a plain
    // element-wise multiply-add over 32 M floats that the compiler vectorises.
    template <int M>
    void storeLanes (float* history, float left, float right) noexcept
    {
        float* first = history + 2 * M * index;
        float* second = first + 2 * M * kHistorySize;
        for (int lane = 0; lane < M; ++lane)
        {
            first[lane] = second[lane] = left;
            first[M + lane] = second[M + lane] = right;
        }
    }

    template <int M>
    static float lanePeak (const float* lanes, const float* history) noexcept
    {
        float acc[2 * M] = {};
        for (int k = 0; k < kTapsPerPhase; ++k)
            for (int lane = 0; lane < 2 * M; ++lane)
                acc[lane] += lanes[2 * M * k + lane] * history[2 * M * k + lane];
        float peak = 0.0f;
        for (int lane = 0; lane < 2 * M; ++lane)
            peak = std::max (peak, std::abs (acc[lane]));
        return peak;
    }

    int factor = 0;
    int index = 0;
    float coefficients[kMaxCoefficients] = {};
    alignas (32) float lanesBy2[kTapsPerPhase * 4] = {};
    alignas (32) float lanesBy4[kTapsPerPhase * 8] = {};
    alignas (32) float historyBy2[2 * kHistorySize * 4] = {};
    alignas (32) float historyBy4[2 * kHistorySize * 8] = {};
};
