#include "dsp/stages/DeClipper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Only a sample at half of full scale or more counts as clipped, whatever the threshold asks: quieter flat runs
// are the music's own. A threshold above full scale would find nothing.
constexpr float kLowestThreshold = 0.5f;
constexpr float kHighestThreshold = 1.0f;
// A lone sample this close to full scale counts as clipped, though no run shows it flat.
constexpr float kLoneClippedFrom = 0.999f;
// How flat a clipped run must be, held between a third of a 16-bit step (so a run that a conversion left a hair
// off flat still counts) and 0.05 of full scale (beyond which any loud passage would look flat).
constexpr float kFlattestTolerance = 1.0e-5f;
constexpr float kLoosestTolerance = 0.05f;
// A repaired peak may rise to twice full scale (+6 dB), no further: the cubic through a steep edge can overshoot.
constexpr float kHighestRepair = 2.0f;

float clippedFrom (float threshold) noexcept
{
    return std::clamp (threshold, kLowestThreshold, kHighestThreshold);
}
} // namespace

static_assert (listsEveryField<DeClipper::Settings>, "list the new field in fields()");

DeClipper::DeClipper()
{
    configure (Settings{});
}

void DeClipper::prepare (double)
{
    reset();
}

void DeClipper::reset()
{
    std::fill (std::begin (ringL), std::end (ringL), 0.0f);
    std::fill (std::begin (ringR), std::end (ringR), 0.0f);
    writeIndex = 0;
    centrePosition = 0;
    runL = runR = RunMemo{};
}

void DeClipper::configure (const Settings& s)
{
    if (! settings.changed (s))
        return;
    // The forward search and the outer neighbour must stay inside the 128 samples newer than the centre.
    const int forward = std::clamp (s.maxForwardRun, 0, kCentreDelay - 2);
    if (s.threshold != threshold || s.flatTolerance != flatTolerance || forward != maxForwardRun)
        runL = runR = RunMemo{}; // a verdict holds only for the detection values it was made with

    on = s.on;
    threshold = s.threshold;
    flatTolerance = s.flatTolerance;
    maxForwardRun = forward;
}

float DeClipper::repair (const float* ring, int centre, float x, RunMemo& memo)
{
    const bool positive = x > 0.0f;
    if (centrePosition >= memo.first && centrePosition <= memo.last && positive == memo.positive)
        return memo.repair ? cubicAt (memo, centrePosition) : x;

    const float thr = clippedFrom (threshold);
    const bool clipped = positive ? x >= thr : x <= -thr;
    if (memo.tooLong && clipped && centrePosition == memo.last + 1 && positive == memo.positive)
    {
        memo.last = centrePosition; // still the same over-long run
        return x;
    }
    return search (ring, centre, x, memo);
}

float DeClipper::cubicAt (const RunMemo& m, std::int64_t position)
{
    const float t = (float) (position - m.first + 1) / m.d;
    const float t2 = t * t, t3 = t2 * t;
    float y = (2.0f * t3 - 3.0f * t2 + 1.0f) * m.a0 + (t3 - 2.0f * t2 + t) * m.m0 + (3.0f * t2 - 2.0f * t3) * m.a1
              + (t3 - t2) * m.m1;
    y = std::clamp (y, -kHighestRepair, kHighestRepair);
    // The repair keeps the polarity of the clipped run.
    if ((m.positive && y < 0.0f) || (! m.positive && y > 0.0f))
        y = 0.0f;
    return y;
}

// The full search around the centre sample; records the verdict for the rest of its run in `memo`.
float DeClipper::search (const float* ring, int c, float x, RunMemo& memo) const
{
    const auto at = [ring, c] (int offset) { return ring[wrap (c + offset)]; };
    const float thr = clippedFrom (threshold);
    const bool positive = x > 0.0f;
    const auto clipped = [thr, positive] (float v) { return positive ? v >= thr : v <= -thr; };
    const std::int64_t here = centrePosition;

    memo = RunMemo{};
    memo.positive = positive;
    const auto passRun = [&] (std::int64_t first, std::int64_t last, bool tooLong)
    {
        memo.first = first;
        memo.last = last;
        memo.tooLong = tooLong;
        return x;
    };

    int b = 0;
    while (b < kMaxBackwardRun && clipped (at (-1 - b)))
        ++b;
    if (clipped (at (-1 - b)))
        return passRun (here, here, true);

    int f = 0;
    while (f < maxForwardRun && clipped (at (1 + f)))
        ++f;
    if (clipped (at (1 + f)))
        return passRun (here - b, here + f + 1, true); // everything up to c + f + 1 is this same run

    const int n = b + f + 1;
    // Only a run that fits the window as a whole is repaired. A longer run would otherwise be rebuilt only
    // in its later part, leaving a step (a click) where the repair starts.
    if (n > maxForwardRun + 1)
        return passRun (here - b, here + f, false);

    const bool single = n == 1 && std::abs (x) >= kLoneClippedFrom;
    if (n < 2 && ! single)
        return passRun (here, here, false);

    const float tol = std::clamp (flatTolerance, kFlattestTolerance, kLoosestTolerance);
    bool flat = false;
    for (int i = -b; i < f && ! flat; ++i)
        flat = std::abs (at (i) - at (i + 1)) <= tol;
    if (! flat && ! single)
        return passRun (here - b, here + f, false);

    const float a0 = at (-b - 1), a1 = at (f + 1);
    // Clipping rounds a peak off; a run whose neighbours lie on the other side of zero is the flat half of
    // a square-like wave, which a cubic through them would only wipe out.
    if (positive ? (a0 <= 0.0f || a1 <= 0.0f) : (a0 >= 0.0f || a1 >= 0.0f))
        return passRun (here - b, here + f, false);

    const float p0 = at (-b - 2), p1 = at (f + 2);
    memo.first = here - b;
    memo.last = here + f;
    memo.repair = true;
    memo.d = (float) (n + 1);
    memo.a0 = a0;
    memo.a1 = a1;
    memo.m0 = (a0 - p0) * memo.d;
    memo.m1 = (p1 - a1) * memo.d;
    return cubicAt (memo, here);
}

void DeClipper::delayBlock (float* __restrict left, float* __restrict right, int numSamples) noexcept
{
    // In runs short enough that no sample read is one written in the same run (the centre trails the newest
    // sample by kCentreDelay) and that neither position wraps inside a run.
    for (int done = 0; done < numSamples;)
    {
        const int write = writeIndex + 1 == kRingSize ? 0 : writeIndex + 1;
        const int centre = wrap (write - kCentreDelay);
        const int run = std::min ({ numSamples - done, kCentreDelay, kRingSize - write, kRingSize - centre });
        for (int i = 0; i < run; ++i)
        {
            ringL[write + i] = left[done + i];
            ringR[write + i] = right[done + i];
            left[done + i] = ringL[centre + i];
            right[done + i] = ringR[centre + i];
        }
        writeIndex = write + run - 1;
        centrePosition += run;
        done += run;
    }
}
