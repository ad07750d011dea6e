#include "dsp/stages/limiter/InterSamplePeakEstimator.h"

#include "dsp/filters/WindowedSinc.h"

#include <algorithm>
#include <cstring>

namespace
{
using Lanes = InterSamplePeakEstimator::Lanes;
using lanes::larger;
using lanes::magnitude;

// The close reading: 32 taps, a Kaiser window with beta 4.5, the smallest error up to 0.4535 fs (20 kHz at
// 44.1 kHz) for this length: under 0.06 dB.
constexpr int kCloseReach = 16;
double closeWindow (double c) noexcept
{
    return WindowedSinc::kaiser (c, 4.5);
}

// The meter's 49-tap filter at 4x spans 6 samples each side of a point, at 2x 12.
constexpr int kMeterReachBy4 = 6;
constexpr int kMeterReachBy2 = 12;
// BS.1770-4 meters oversample 4x below 96 kHz, 2x below 192 kHz, and read samples above.
constexpr double kMeterBy2From = 96000.0;
constexpr double kMeterSamplesFrom = 192000.0;

// The top of a parabola through three evenly spaced points where the middle one is a peak of the magnitude
// (same sign as both neighbours, no smaller than either); elsewhere the middle point's magnitude.
Lanes vertex (Lanes before, Lanes at, Lanes after) noexcept
{
    const Lanes sign = lanes::select (at < 0.0f, lanes::broadcast<Lanes> (-1.0f), lanes::broadcast<Lanes> (1.0f));
    const Lanes a = before * sign, b = at * sign, c = after * sign;
    const Lanes curvature = 2.0f * b - a - c;
    const auto isPeak = (a <= b) & (c <= b) & (a > 0.0f) & (c > 0.0f) & (curvature > 0.0f);
    const Lanes safeCurvature = lanes::select (isPeak, curvature, lanes::broadcast<Lanes> (1.0f));
    const Lanes rise = (a - c) * (a - c) / (8.0f * safeCurvature);
    return lanes::select (isPeak, b + rise, b);
}
} // namespace

void InterSamplePeakEstimator::design (PairTaps& taps, int reach, double (*window) (double), bool normalise,
                                       bool quarters)
{
    taps = PairTaps{};
    // Weight of the sample at offset k (from the interval's left sample) for the point at `position`.
    const auto weight = [&] (int k, double position)
    {
        const double distance = double (k) - position;
        return WindowedSinc::sinc (distance) * window (distance / double (reach));
    };
    double halfSum = 0.0, quarterSum = 0.0;
    for (int j = 1; j <= reach; ++j)
    {
        halfSum += 2.0 * weight (j, 0.5);
        quarterSum += weight (j, 0.25) + weight (1 - j, 0.25);
    }
    const double halfScale = normalise ? 1.0 / halfSum : 1.0;
    const double quarterScale = normalise ? 1.0 / quarterSum : 1.0;
    for (int j = 1; j <= reach; ++j)
    {
        taps.half[j - 1] = lanes::broadcast<Lanes> (float (weight (j, 0.5) * halfScale));
        if (! quarters)
            continue;
        const double after = weight (j, 0.25) * quarterScale, before = weight (1 - j, 0.25) * quarterScale;
        taps.mean[j - 1] = lanes::broadcast<Lanes> (float ((after + before) / 2.0));
        taps.difference[j - 1] = lanes::broadcast<Lanes> (float ((after - before) / 2.0));
    }
}

void InterSamplePeakEstimator::prepare (double sampleRate)
{
    design (close, kCloseReach, closeWindow, true, true);
    meterOversampling = sampleRate < kMeterBy2From ? 4 : sampleRate < kMeterSamplesFrom ? 2 : 1;
    meterPairs = meterOversampling == 4 ? kMeterReachBy4 : meterOversampling == 2 ? kMeterReachBy2 : 0;
    design (meter, std::max (1, meterPairs), WindowedSinc::hann, false, meterOversampling == 4);

    // The most the meter's reading can exceed the largest sample it weighs: its points' largest sum of magnitudes.
    double halfSum = 0.0, quarterSum = 0.0;
    for (int j = 0; j < meterPairs; ++j)
    {
        const double half = meter.half[j][0], mean = meter.mean[j][0], difference = meter.difference[j][0];
        halfSum += 2.0 * std::abs (half);
        quarterSum += std::abs (mean + difference) + std::abs (mean - difference);
    }
    const double largestSum = std::max ({ 1.4142135623730951, halfSum, quarterSum }); // at least the close 3 dB
    meterGainBound = float (largestSum);
}

InterSamplePeakEstimator::FirstLook InterSamplePeakEstimator::firstLook (const float* x) const noexcept
{
    FirstLook look, unused;
    firstLook (x, x, look, unused);
    return look;
}

void InterSamplePeakEstimator::firstLook (const float* left, const float* right, FirstLook& lookLeft,
                                          FirstLook& lookRight) const noexcept
{
    // Sums over the pairs, nearest first: s = x[j] + x[1 - j] and d = x[j] - x[1 - j] for four intervals.
    Lanes halfL{}, meanL{}, differenceL{}, halfR{}, meanR{}, differenceR{};
    for (int j = 1; j <= meterPairs; ++j)
    {
        const Lanes h = meter.half[j - 1], m = meter.mean[j - 1], d = meter.difference[j - 1];
        const Lanes afterL = lanes::load<Lanes> (left + j), beforeL = lanes::load<Lanes> (left + 1 - j);
        const Lanes afterR = lanes::load<Lanes> (right + j), beforeR = lanes::load<Lanes> (right + 1 - j);
        const Lanes sL = afterL + beforeL, sR = afterR + beforeR;
        halfL += h * sL;
        meanL += m * sL;
        differenceL += d * (afterL - beforeL);
        halfR += h * sR;
        meanR += m * sR;
        differenceR += d * (afterR - beforeR);
    }
    const auto finish = [] (const float* x, Lanes half, Lanes mean, Lanes difference, FirstLook& look)
    {
        look.meter = larger (magnitude (half), larger (magnitude (mean + difference), magnitude (mean - difference)));
        look.rough =
            larger (look.meter, larger (magnitude (lanes::load<Lanes> (x)), magnitude (lanes::load<Lanes> (x + 1))));
    };
    finish (left, halfL, meanL, differenceL, lookLeft);
    finish (right, halfR, meanR, differenceR, lookRight);
}

void InterSamplePeakEstimator::readClose (const float* x, Lanes& half, Lanes& mean, Lanes& difference) const noexcept
{
    half = mean = difference = Lanes{};
    for (int j = 1; j <= kPairs; ++j)
    {
        const Lanes after = lanes::load<Lanes> (x + j), before = lanes::load<Lanes> (x + 1 - j);
        const Lanes s = after + before, d = after - before;
        half += close.half[j - 1] * s;
        mean += close.mean[j - 1] * s;
        difference += close.difference[j - 1] * d;
    }
}

InterSamplePeakEstimator::Readings InterSamplePeakEstimator::readFour (const float* x) const noexcept
{
    Lanes half, mean, difference;
    readClose (x, half, mean, difference);
    return { mean + difference, half, mean - difference, firstLook (x).meter };
}

Lanes InterSamplePeakEstimator::peaksOfFour (const float* x, const FirstLook& look,
                                             Lanes& threeQuartersBefore) const noexcept
{
    Lanes half, mean, difference;
    readClose (x, half, mean, difference);
    const Lanes quarter = mean + difference, threeQuarters = mean - difference;
    const Lanes samples = lanes::load<Lanes> (x);
    const Lanes nextSamples = lanes::load<Lanes> (x + 1);
    // The point a quarter before each interval's left sample: the previous interval's three-quarter point.
    const Lanes before{ threeQuartersBefore[3], threeQuarters[0], threeQuarters[1], threeQuarters[2] };
    threeQuartersBefore = threeQuarters;

    Lanes peak = larger (vertex (before, samples, quarter), vertex (samples, quarter, half));
    peak = larger (peak, vertex (quarter, half, threeQuarters));
    peak = larger (peak, vertex (half, threeQuarters, nextSamples));
    return larger (peak, look.meter);
}
