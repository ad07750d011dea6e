/*
 * Designs the interpolation filter for a factor of 1, 2 or 4 and lays its taps out in the same
 * order as the stored history, so that push() can multiply the two element by element. On a change
 * of factor the filter is built first, then the history is converted to the other layout while the
 * write index stays as it is.
 */
#include "dsp/stages/limiter/TruePeakInterpolator.h"

#include "dsp/filters/WindowedSinc.h"

#include <iterator>

namespace
{
constexpr double kKaiserBeta = 6.0;
} // namespace

void TruePeakInterpolator::reset() noexcept
{
    index = 0;
    std::fill (std::begin (historyBy2), std::end (historyBy2), 0.0f);
    std::fill (std::begin (historyBy4), std::end (historyBy4), 0.0f);
}

void TruePeakInterpolator::moveHistory (bool fromBy4) noexcept
{
    const int from = fromBy4 ? 4 : 2, to = fromBy4 ? 2 : 4;
    const float* source = fromBy4 ? historyBy4 : historyBy2;
    float* target = fromBy4 ? historyBy2 : historyBy4;
    // Both copies of the ring are converted, 128 records in all, so the newest 16 stay contiguous
    // at any index. Reading one lane per channel is enough, since a record repeats each sample in
    // all its lanes.
    for (int record = 0; record < 2 * kHistorySize; ++record)
        for (int lane = 0; lane < to; ++lane)
        {
            target[2 * to * record + lane] = source[2 * from * record];
            target[2 * to * record + to + lane] = source[2 * from * record + from];
        }
}

void TruePeakInterpolator::buildFilter (int newFactor)
{
    // A request of 8 becomes 4, while 3 or 0 becomes 1.
    factor = newFactor >= 4 ? 4 : newFactor == 2 ? 2 : 1;
    const int n = kTapsPerPhase * factor;
    const double centre = (n - 1) / 2.0;

    double h[kMaxCoefficients] = {};
    for (int i = 0; i < n; ++i)
    {
        // At factor 2, n is 32 and the centre 15.5, so x runs from -7.75 to 7.75 input samples in
        // half-sample steps while c spans the window from -1 to 1.
        const double x = (i - centre) / factor;
        const double c = 2.0 * i / (n - 1) - 1.0;
        h[i] = WindowedSinc::sinc (x) * WindowedSinc::kaiser (c, kKaiserBeta);
    }

    // Unity gain at DC for every phase.
    for (int p = 0; p < factor; ++p)
    {
        double sum = 0.0;
        for (int i = p; i < n; i += factor)
            sum += h[i];
        if (sum > 1e-9)
            for (int i = p; i < n; i += factor)
                h[i] /= sum;
    }

    std::fill (std::begin (coefficients), std::end (coefficients), 0.0f);
    for (int i = 0; i < n; ++i)
        coefficients[i] = float (h[i]);

    // Lane layout for the detector: record k (oldest history sample first) holds, for the left lanes and
    // again for the right, tap j = 15 - k of every phase: h[p + M j].
    float* lanes = factor == 2 ? lanesBy2 : factor == 4 ? lanesBy4 : nullptr;
    if (lanes == nullptr)
        return;
    for (int k = 0; k < kTapsPerPhase; ++k)
        for (int p = 0; p < factor; ++p)
        {
            const float tap = coefficients[p + factor * (kTapsPerPhase - 1 - k)];
            lanes[2 * factor * k + p] = tap;
            lanes[2 * factor * k + factor + p] = tap;
        }
}
