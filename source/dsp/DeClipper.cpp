#include "dsp/DeClipper.h"

#include <algorithm>
#include <iterator>
#include <cmath>

void DeClipper::prepare (double) { reset(); }

void DeClipper::reset()
{
    std::fill (std::begin (ringL), std::end (ringL), 0.0f);
    std::fill (std::begin (ringR), std::end (ringR), 0.0f);
    writeIndex = 0;
}

void DeClipper::configure (const EngineSettings& s)
{
    on = s.deClip;
    threshold = s.deClipThreshold;
    flatTolerance = s.deClipFlatTolerance;
    // The forward search and the outer neighbour must stay inside the 128 samples newer than the centre.
    maxForwardRun = std::clamp (s.deClipMaxForwardRun, 0, kCentreDelay - 2);
}

float DeClipper::repair (const float* ring, int c, float x) const
{
    const auto at = [ring, c] (int offset) { return ring[wrap (c + offset)]; };
    const float thr = std::clamp (threshold, 0.5f, 1.0f);
    const bool positive = x > 0.0f;
    const auto clipped = [thr, positive] (float v) { return positive ? v >= thr : v <= -thr; };

    int b = 0;
    while (b < kMaxBackwardRun && clipped (at (-1 - b)))
        ++b;
    if (clipped (at (-1 - b)))
        return x;

    int f = 0;
    while (f < maxForwardRun && clipped (at (1 + f)))
        ++f;
    if (clipped (at (1 + f)))
        return x;

    const int n = b + f + 1;
    // Only a run that fits the window as a whole is repaired. A longer run would otherwise be rebuilt only
    // in its later part, leaving a step (a click) where the repair starts.
    if (n > maxForwardRun + 1)
        return x;

    const bool single = n == 1 && std::abs (x) >= 0.999f;
    if (n < 2 && ! single)
        return x;

    const float tol = std::clamp (flatTolerance, 1.0e-5f, 0.05f);
    bool flat = false;
    for (int i = -b; i < f && ! flat; ++i)
        flat = std::abs (at (i) - at (i + 1)) <= tol;
    if (! flat && ! single)
        return x;

    const float a0 = at (-b - 1), a1 = at (f + 1);
    // Clipping rounds a peak off; a run whose neighbours lie on the other side of zero is the flat half of
    // a square-like wave, which a cubic through them would only wipe out.
    if (positive ? (a0 <= 0.0f || a1 <= 0.0f) : (a0 >= 0.0f || a1 >= 0.0f))
        return x;

    const float p0 = at (-b - 2), p1 = at (f + 2);
    const float d = (float) (n + 1);
    const float t = (float) (b + 1) / d;
    const float m0 = (a0 - p0) * d;
    const float m1 = (p1 - a1) * d;
    const float t2 = t * t, t3 = t2 * t;
    float y = (2.0f * t3 - 3.0f * t2 + 1.0f) * a0 + (t3 - 2.0f * t2 + t) * m0 + (3.0f * t2 - 2.0f * t3) * a1
            + (t3 - t2) * m1;
    y = std::clamp (y, -2.0f, 2.0f);
    if ((positive && y < 0.0f) || (! positive && y > 0.0f))
        y = 0.0f;
    return y;
}
