#include "dsp/stages/limiter/TruePeakGuard.h"

#include "dsp/math/LevelMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
using Lanes = InterSamplePeakEstimator::Lanes;
using lanes::larger;
using lanes::magnitude;

// A dip rises over 0.2 ms, holds across its peak and falls over 0.2 ms (in dB, linear in time): short enough to
// need little of the limiter's look-ahead, long enough that its spectrum stays within a few kHz of the audio.
constexpr double kRampSeconds = 0.0002;
// An interval is read only where the samples around it could make a peak pass the ceiling: the reading there is
// at most a bound times the largest of them (the estimator's), with a hair of slack for rounding.
constexpr float kNearCeilingSlack = 0.99f;
// The intervals just before a piece are read again with the piece's own samples in place of the predicted ones.
constexpr int kIntervalsReadAgain = 2;
// An interval's need is carried by its two samples and the one each side of them: a reading weighs those most,
// and its parabola may find the peak a little past either sample. So sample s carries the needs of intervals
// s - 2 to s + 1.
constexpr int kCarriedFromBefore = 2, kCarriedFromAfter = 1;
// After dipping, the intervals that needed a dip are read again and any peak still over gets a further dip: a dip
// is not flat across all the samples a reading weighs, so a first dip may fall short by a fraction of itself.
constexpr int kCorrectionRounds = 2;
// A dip deeper than this (a sample near float's largest) takes the output to silence anyway.
constexpr float kDeepestDipDb = 200.0f;

} // namespace

TruePeakGuard::TruePeakGuard()
{
    prepare (48000.0);
}

void TruePeakGuard::prepare (double sampleRate)
{
    ramp = std::clamp ((int) std::lround (kRampSeconds * sampleRate), 1, kMaxRamp);
    estimator.prepare (sampleRate);
    reset();
}

void TruePeakGuard::reset() noexcept
{
    raw = Stereo{};
    out = Stereo{};
    std::fill (std::begin (need), std::end (need), 0.0f);
}

void TruePeakGuard::setCeiling (float ceilingGain) noexcept
{
    const float newTarget = ceilingGain * float (std::pow (10.0, -kMarginDb / 20.0));
    // The past left under the old ceiling and nothing can change it now. Read against a lower one it would seem
    // over, and the dips and their corrections would chase it into the piece after it, taking more than the new
    // ceiling asks; so it is read as if it had left under the new ceiling.
    if (newTarget != target)
    {
        raw.scalePast (newTarget / target, kPast);
        out.scalePast (newTarget / target, kPast);
    }
    target = newTarget;
    nearCeiling = target / estimator.meterReachGain() * kNearCeilingSlack;
    worthReadingLevel = target * float (std::pow (10.0, -InterSamplePeakEstimator::kFirstLookShortfallDb / 20.0));
}

void TruePeakGuard::process (float* left, float* right, int n, const float* aheadL, const float* aheadR,
                             float* dipDb) noexcept
{
    const int ahead = samplesAhead();
    raw.take (left, right, n, kPast);
    raw.take (aheadL, aheadR, ahead, kPast + n);
    raw.clearFrom (kPast + n + ahead);

    // The needs of the intervals whose dips reach into the piece, read on the limiter's output before any dip:
    // the last one reads the last predicted sample.
    const int firstInterval = -kIntervalsReadAgain;
    const int endInterval = n + ahead - InterSamplePeakEstimator::kReachAfter;
    std::fill (need + kPastNeeds + firstInterval, std::end (need), 0.0f);
    if (markNearCeiling (firstInterval, endInterval))
        readPeaks (raw, firstInterval, endInterval, false);

    // The dips over the piece and the samples the reading of its last intervals weighs; then what is still over,
    // read on the output as it leaves (the past as it left, the piece and the prediction dipped).
    const int endSample = n + InterSamplePeakEstimator::kReachAfter;
    if (shapeDips (endSample, false))
    {
        out.take (raw.left + kPast, raw.right + kPast, n + ahead, kPast);
        out.clearFrom (kPast + n + ahead);
        applyDips (endSample, false);
        for (int round = 0; round < kCorrectionRounds; ++round)
        {
            std::fill (stillOver, std::end (stillOver), 0.0f);
            readPeaks (out, firstInterval, n, true);
            if (! shapeDips (endSample, true))
                break;
            applyDips (endSample, true);
        }
        std::copy (out.left + kPast, out.left + kPast + n, left);
        std::copy (out.right + kPast, out.right + kPast + n, right);
        std::copy (dip + kPastNeeds, dip + kPastNeeds + n, dipDb);
    }
    else
    {
        std::fill (dipDb, dipDb + n, 0.0f); // the piece leaves as it came
    }

    // The intervals before the next piece that it does not read again keep their needs.
    std::memmove (need, need + n, sizeof (float) * (size_t) (kPastNeeds - kIntervalsReadAgain));
    raw.keepPast (n, kPast);
}

void TruePeakGuard::remember (const float* left, const float* right, int n) noexcept
{
    out.take (left, right, n, kPast);
    out.keepPast (n, kPast);
}

void TruePeakGuard::Stereo::take (const float* l, const float* r, int count, int at) noexcept
{
    std::copy (l, l + count, left + at);
    std::copy (r, r + count, right + at);
}

void TruePeakGuard::Stereo::clearFrom (int at) noexcept
{
    std::fill (left + at, std::end (left), 0.0f);
    std::fill (right + at, std::end (right), 0.0f);
}

void TruePeakGuard::Stereo::scalePast (float gain, int past) noexcept
{
    for (int i = 0; i < past; ++i)
    {
        left[i] *= gain;
        right[i] *= gain;
    }
}

void TruePeakGuard::Stereo::keepPast (int n, int past) noexcept
{
    std::memmove (left, left + n, sizeof (float) * (size_t) past);
    std::memmove (right, right + n, sizeof (float) * (size_t) past);
}

// Marks the groups of four intervals, from firstInterval - 2 on, whose peaks might pass the ceiling, judged by the
// samples they weigh; true if any. Works on the largest magnitude of each run of four samples.
bool TruePeakGuard::markNearCeiling (int firstInterval, int endInterval) noexcept
{
    const int firstGroup = firstInterval - 2;
    const int numGroups = (endInterval - firstGroup + 3) / 4;
    // Runs from firstGroup - 4 runsAround on; a group's intervals and the one each side weigh samples up to the
    // reach before the first and after the last.
    const int runsAround = (estimator.meterReach() + 1 + 3) / 4;
    const int firstSample = firstGroup - 4 * runsAround;
    const int numRuns = numGroups + 2 * runsAround;
    for (int run = 0; run < numRuns; ++run)
    {
        const int s = firstSample + 4 * run;
        runLargest[run] = larger (magnitude (lanes::load<Lanes> (raw.left + kPast + s)),
                                  magnitude (lanes::load<Lanes> (raw.right + kPast + s)));
    }
    bool any = false;
    for (int group = 0; group < numGroups; ++group)
    {
        Lanes around = runLargest[group];
        for (int run = group + 1; run <= group + 2 * runsAround; ++run)
            around = larger (around, runLargest[run]);
        groupNear[group] = (around[0] >= nearCeiling) | (around[1] >= nearCeiling) | (around[2] >= nearCeiling)
                           | (around[3] >= nearCeiling);
        any = any || groupNear[group];
    }
    return any;
}

// Reads the peaks of the intervals in [firstInterval, endInterval), four at a time, and stores the need of each:
// in the first pass those of the groups marked near the ceiling; in a correction those that needed a dip, with
// what is still over stored in `stillOver` too.
void TruePeakGuard::readPeaks (const Stereo& signal, int firstInterval, int endInterval, bool correction) noexcept
{
    const auto stored = [&] (int i)
    { return i >= firstInterval && i < endInterval && (! correction || need[kPastNeeds + i] > 0.0f); };
    // The first look at each group worth considering: a correction considers a group for its own intervals and for
    // the carry its last one gives the next group's first.
    const int firstGroup = firstInterval - 2;
    const int numGroups = (endInterval - firstGroup + 3) / 4;
    for (int index = 0; index < numGroups; ++index)
    {
        const int group = firstGroup + 4 * index;
        bool considered = groupNear[index];
        if (correction)
            considered =
                stored (group) || stored (group + 1) || stored (group + 2) || stored (group + 3) || stored (group + 4);
        looked[index] = considered;
        worthReading[index] = false;
        if (! considered)
            continue;
        estimator.firstLook (signal.left + kPast + group, signal.right + kPast + group, looksL[index], looksR[index]);
        const Lanes rough = larger (looksL[index].rough, looksR[index].rough);
        worthReading[index] = (rough[0] >= worthReadingLevel) | (rough[1] >= worthReadingLevel)
                              | (rough[2] >= worthReadingLevel) | (rough[3] >= worthReadingLevel);
    }

    // The close reading where the first look comes within its shortfall of the target, and in the groups each side:
    // a high tone's peaks that the first look reads short at one point between samples it reads well a few samples
    // on.
    Lanes quartersL{}, quartersR{};
    bool carried = false; // the group before was read in full
    for (int index = 0; index < numGroups; ++index)
    {
        const bool read = worthReading[index] || (index > 0 && worthReading[index - 1])
                          || (index + 1 < numGroups && worthReading[index + 1]);
        if (! read)
        {
            carried = false;
            continue;
        }
        const int group = firstGroup + 4 * index;
        const float* const xL = signal.left + kPast + group;
        const float* const xR = signal.right + kPast + group;
        if (! looked[index])
            estimator.firstLook (xL, xR, looksL[index], looksR[index]);
        if (! carried)
            quartersL = quartersR = Lanes{};
        carried = true;
        const Lanes peaks = larger (estimator.peaksOfFour (xL, looksL[index], quartersL),
                                    estimator.peaksOfFour (xR, looksR[index], quartersR));
        for (int lane = 0; lane < 4; ++lane)
        {
            const int i = group + lane;
            if (! stored (i))
                continue;
            const float over = needOf (peaks[lane]);
            if (correction)
            {
                stillOver[kPastNeeds + i] = over;
                need[kPastNeeds + i] += over;
            }
            else
            {
                need[kPastNeeds + i] = over;
            }
        }
    }
}

float TruePeakGuard::needOf (float peakAmplitude) const noexcept
{
    // Nothing over (or no reading at all, NaN) needs nothing; a reading overflowed to infinity needs the most.
    if (! (peakAmplitude > target))
        return 0.0f;
    // The engine's own logarithm, so the dips are the same bits on every platform.
    const float ratio = peakAmplitude / target;
    float db = 0.0f;
    LevelMath::amplitudesToDb (&ratio, &db, 1);
    return std::min (db, kDeepestDipDb);
}

// The dips over samples [0, endSample) from the needs of the intervals (or, for a correction, from what is still
// over): each sample carries the needs of the intervals around it, held over one ramp each side and averaged over
// one ramp each side, which gives a dip flat across its peak with straight slopes in dB. A correction adds to the
// dip. Returns false, leaving the dips as they were, where nothing needs one.
bool TruePeakGuard::shapeDips (int endSample, bool correction) noexcept
{
    const float* needs = correction ? stillOver : need;
    const int first = -2 * ramp, end = endSample + 2 * ramp;
    if (std::all_of (needs + kPastNeeds + first - kCarriedFromBefore, needs + kPastNeeds + end + kCarriedFromAfter,
                     [] (float n) { return n <= 0.0f; }))
        return false;
    static_assert (kCarriedFromBefore == 2 && kCarriedFromAfter == 1, "the four intervals below");
    for (int s = first; s < end; ++s)
    {
        const float* const around = needs + kPastNeeds + s;
        sampleNeed[kPastNeeds + s] = std::max (std::max (around[-2], around[-1]), std::max (around[0], around[1]));
    }

    // The hold: the largest over 2 ramp + 1 samples, from runs of that length read forward and backward (each
    // window spans the end of one run and the start of the next).
    const int width = 2 * ramp + 1;
    for (int start = first; start < end; start += width)
    {
        const int stop = std::min (start + width, end);
        float largest = 0.0f;
        for (int s = start; s < stop; ++s)
            forward[kPastNeeds + s] = largest = std::max (largest, sampleNeed[kPastNeeds + s]);
        largest = 0.0f;
        for (int s = stop - 1; s >= start; --s)
            backward[kPastNeeds + s] = largest = std::max (largest, sampleNeed[kPastNeeds + s]);
    }
    for (int s = first + ramp; s < end - ramp; ++s)
        held[kPastNeeds + s] = std::max (backward[kPastNeeds + s - ramp], forward[kPastNeeds + s + ramp]);

    // Averages from a running sum in double, so a steady hold gives a steady dip.
    double sum = 0.0;
    runningSum[kPastNeeds + first + ramp] = 0.0;
    for (int s = first + ramp; s < end - ramp; ++s)
    {
        sum += double (held[kPastNeeds + s]);
        runningSum[kPastNeeds + s + 1] = sum;
    }
    for (int s = 0; s < endSample; ++s)
    {
        const double total = runningSum[kPastNeeds + s + ramp + 1] - runningSum[kPastNeeds + s - ramp];
        const float extra = float (total / double (width));
        added[kPastNeeds + s] = extra;
        dip[kPastNeeds + s] = correction ? dip[kPastNeeds + s] + extra : extra;
    }
    return true;
}

// Applies the dips (or a correction's addition to them) to the output.
void TruePeakGuard::applyDips (int endSample, bool correction) noexcept
{
    const float* const db = (correction ? added : dip) + kPastNeeds;
    for (int s = 0; s < endSample; ++s)
        dipGain[s] = -db[s];
    LevelMath::dbToGains (dipGain, dipGain, endSample);
    for (int s = 0; s < endSample; ++s)
    {
        if (db[s] <= 0.0f)
            continue;
        out.left[kPast + s] *= dipGain[s];
        out.right[kPast + s] *= dipGain[s];
    }
}
