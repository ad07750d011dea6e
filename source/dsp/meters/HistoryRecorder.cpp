#include "dsp/meters/HistoryRecorder.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace
{
// The largest magnitudes of the input's and the output's two channels over n samples, folded into `inPeak` and
// `outPeak`. A NaN (the dry path passes the host's input as given) is left out: the larger of a NaN and a
// number is taken as the number.
void foldLargestMagnitudes (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
                            int n, float& inPeak, float& outPeak) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Four samples at a time: the sign bit cleared, then the lane-wise maximum (one instruction each).
    const __m128 magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 in = _mm_set1_ps (inPeak), out = _mm_set1_ps (outPeak);
    for (; i + 4 <= n; i += 4)
    {
        in = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (inLeft + i), magnitudeBits), in);
        in = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (inRight + i), magnitudeBits), in);
        out = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (outLeft + i), magnitudeBits), out);
        out = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (outRight + i), magnitudeBits), out);
    }
    alignas (16) float inLanes[4], outLanes[4];
    _mm_store_ps (inLanes, in);
    _mm_store_ps (outLanes, out);
    inPeak = std::max ({ inLanes[0], inLanes[1], inLanes[2], inLanes[3] });
    outPeak = std::max ({ outLanes[0], outLanes[1], outLanes[2], outLanes[3] });
#endif
    const auto fold = [] (float& largest, float x)
    {
        const float a = std::abs (x);
        largest = a > largest ? a : largest;
    };
    for (; i < n; ++i)
    {
        fold (inPeak, inLeft[i]);
        fold (inPeak, inRight[i]);
        fold (outPeak, outLeft[i]);
        fold (outPeak, outRight[i]);
    }
}
} // namespace

void HistoryRecorder::prepare (double fs) noexcept
{
    sampleRate = fs;
    reset();
}

void HistoryRecorder::reset() noexcept
{
    spansStarted = 0;
    samplesDone = 0;
    lastReadings = Readings{};
    startSpan();
}

void HistoryRecorder::startSpan() noexcept
{
    // Span k ends at floor ((k + 1) fs / 80) samples, so the spans keep step with the rate without drifting.
    ++spansStarted;
    spanEnd = (std::uint64_t) std::floor ((double) spansStarted * sampleRate / ProcessingHistory::kSpansPerSecond);
    spanEnd = std::max (spanEnd, samplesDone + 1);
    current = HistorySpan{};
    currentHasReadings = false;
}

void HistoryRecorder::takeReadings (const Readings& r) noexcept
{
    HistorySpan reading;
    reading.deqGainDb = r.deqGainDb;
    reading.compGrDb = r.compGrDb;
    reading.limGrDb = r.limGrDb;
    reading.alGainDb = r.alGainDb;
    reading.ceilingTakenDb = r.ceilingTakenDb;
    reading.outShortTermLufs = r.outShortTermLufs;
    reading.flags = r.flags;
    current.include (reading);
    currentHasReadings = true;
}

void HistoryRecorder::finishSpan (ProcessingHistory& history) noexcept
{
    // A span shorter than a piece that no piece ended in keeps the readings before it.
    if (! currentHasReadings)
        takeReadings (lastReadings);
    history.write (current);
    startSpan();
}

void HistoryRecorder::addPiece (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
                                int n, const Readings& readings, ProcessingHistory& history) noexcept
{
    int start = 0;
    while (start < n)
    {
        const int length = (int) std::min<std::uint64_t> ((std::uint64_t) (n - start), spanEnd - samplesDone);
        foldLargestMagnitudes (inLeft + start, inRight + start, outLeft + start, outRight + start, length,
                               current.inPeak, current.outPeak);
        start += length;
        samplesDone += (std::uint64_t) length;
        if (start == n)
            takeReadings (readings);
        if (samplesDone == spanEnd)
            finishSpan (history);
    }
    lastReadings = readings;
}
