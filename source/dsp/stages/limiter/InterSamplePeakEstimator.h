#pragma once

#include "dsp/math/Lanes.h"

#include <algorithm>

// Reads the waveform a converter reconstructs between samples, for the limiter's true-peak guard, in two ways,
// and gives the larger:
// - close: a 32-tap Kaiser-windowed sinc at 1/4, 1/2 and 3/4 of each interval, then a parabola through the
//   largest point and its neighbours, which finds the peak between them. For content up to 20 kHz it stays
//   within 0.1 dB of an ideal reconstruction at 44.1 kHz and above.
// - as a BS.1770-4 meter reads it: the 4x interpolation such meters run below 96 kHz (2x up to 192 kHz, none
//   above), a 49-tap Hann-windowed sinc as libebur128 uses. Its passband ripple reads a steady tone near fs/3
//   up to 0.11 dB high, and a delivery check judges by that reading.
// Works on four consecutive intervals of one channel at a time, one in each lane.
class InterSamplePeakEstimator
{
public:
    using Lanes = lanes::Float4;

    // Interval i lies between samples x[i] and x[i + 1]; the close reading uses x[i - 15] to x[i + 16].
    static constexpr int kReachBefore = 15;
    static constexpr int kReachAfter = 16;

    InterSamplePeakEstimator() { prepare (48000.0); }

    // Designs both filters; the meter's factor follows the rate. Not on the audio thread.
    void prepare (double sampleRate);

    // Reading is done in two steps. The first look at four intervals (x[0] to x[4] are their samples) takes the
    // meter's reading, which is cheap; with the samples themselves it falls at most kFirstLookShortfallDb short
    // of an interval's peak for content up to 0.4167 fs (20 kHz at 48 kHz), and more only above. Only where it
    // comes that near the ceiling is the close reading worth its cost.
    struct FirstLook
    {
        Lanes meter; // the meter's largest magnitude inside each interval (0 where it reads only samples)
        Lanes rough; // the larger of that and the interval's two samples
    };
    static constexpr float kFirstLookShortfallDb = 2.0f;
    FirstLook firstLook (const float* x) const noexcept;
    // The same for both channels at once, which shares the work of the weights.
    void firstLook (const float* left, const float* right, FirstLook& lookLeft, FirstLook& lookRight) const noexcept;
    // The peaks of the four intervals: the close reading refined by parabolas, or the meter's where larger.
    // `threeQuartersBefore` carries the close readings at 3/4 of the four intervals before, for the parabola
    // through x[0]: lane 3 is used; pass zeros where that interval was not read. It returns with this group's,
    // for the four after.
    Lanes peaksOfFour (const float* x, const FirstLook& look, Lanes& threeQuartersBefore) const noexcept;

    // Samples each side of an interval within which lie all the meter reads for it, and how far over the largest
    // of them its reading can reach (its filter's largest sum of magnitudes); at least the close reading's 3 dB
    // over the eight samples around an interval for content up to 0.4535 fs.
    int meterReach() const noexcept { return std::max (meterPairs, kCloseNeighbours); }
    float meterReachGain() const noexcept { return meterGainBound; }

    // The estimator's parts, for its tests: the close reading at 1/4, 1/2 and 3/4, and the meter's largest
    // magnitude over its points inside the interval (0 where the meter reads only samples).
    struct Readings
    {
        Lanes quarter, half, threeQuarters, meter;
    };
    Readings readFour (const float* x) const noexcept;
    int meterFactor() const noexcept { return meterOversampling; }
    static constexpr int kCloseNeighbours = 4;

private:
    // Each tap pair j = 1..16 pairs the samples j - 1 before and j after the interval's left sample, which
    // the symmetric filters weigh alike: the half point by halfTaps[j], the quarter and three-quarter points
    // by (sum +- difference) of the pair's mean and half-difference weights.
    static constexpr int kPairs = 16;
    // Each weight is held in all four lanes, ready for the four intervals.
    struct PairTaps
    {
        Lanes half[kPairs] = {};
        Lanes mean[kPairs] = {};       // (quarter weight of x[j] + of x[1 - j]) / 2
        Lanes difference[kPairs] = {}; // (quarter weight of x[j] - of x[1 - j]) / 2
    };
    // Windowed-sinc weights for the pairs up to `reach`, the window w(c) spanning c = -1..1 over +-reach
    // samples from each point; `normalise` gives each point unity gain at DC; `quarters` leaves the quarter
    // and three-quarter points out where false.
    // The close reading at 1/2, and at 1/4 and 3/4 as their mean and half-difference.
    void readClose (const float* x, Lanes& half, Lanes& mean, Lanes& difference) const noexcept;
    static void design (PairTaps& taps, int reach, double (*window) (double), bool normalise, bool quarters);

    PairTaps close, meter;
    int meterPairs = 6; // pairs the meter's filter spans
    int meterOversampling = 4;
    float meterGainBound = 1.0f;
};
