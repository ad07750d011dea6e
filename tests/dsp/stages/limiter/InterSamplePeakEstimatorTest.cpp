// The guard's two readings of the waveform between samples, against independent references: steady sines whose
// peak is known exactly, and libebur128's true-peak meter on the same samples.
#include "dsp/stages/limiter/InterSamplePeakEstimator.h"
#include "support/DspTestSupport.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Enough samples around the intervals read for the longest filter (16 each side).
constexpr int kMargin = 32;

using Lanes = InterSamplePeakEstimator::Lanes;

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Reads every interval of x (past the margins) and returns the largest of: the full peaks, the first look's rough
// peak, the meter's reading and the samples.
struct Largest
{
    double peak = 0.0, rough = 0.0, meter = 0.0, sample = 0.0;
};

Largest readAll (const InterSamplePeakEstimator& e, const std::vector<float>& x)
{
    Largest largest;
    Lanes before{};
    for (int i = kMargin; i + 4 + kMargin <= (int) x.size(); i += 4)
    {
        const auto look = e.firstLook (x.data() + i);
        const auto peaks = e.peaksOfFour (x.data() + i, look, before);
        for (int lane = 0; lane < 4; ++lane)
        {
            largest.peak = std::max (largest.peak, double (peaks[lane]));
            largest.rough = std::max (largest.rough, double (look.rough[lane]));
            largest.meter = std::max (largest.meter, double (look.meter[lane]));
            largest.sample = std::max (largest.sample, double (std::abs (x[(size_t) (i + lane)])));
        }
    }
    return largest;
}

// A stretch of a steady unit sine: two of its periods, and at least 64 samples (about two periods of its slowest
// beat with the sample grid).
std::vector<float> sineStretch (double cyclesPerSample, double phase)
{
    std::vector<float> x ((size_t) (2 * kMargin + std::max (64, int (2.0 / cyclesPerSample))));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float (std::cos (2.0 * kPi * cyclesPerSample * double (i) + phase));
    return x;
}
} // namespace

// Below 20 kHz at 44.1 kHz (0.4535 of the rate) the reading finds a steady sine's peak within 0.1 dB wherever the
// peak falls between samples, and up to 20 kHz at 48 kHz (0.4167) the first look falls no further short than it
// allows for. Above, the reading may read low (a converter's filter takes such tones out), but never high by more
// than the meter's ripple.
TEST (InterSamplePeakEstimator, findsTheTruePeakOfSinesBelow20kHz)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        InterSamplePeakEstimator e;
        e.prepare (rate);
        for (double f = 50.0; f < 0.499 * rate; f *= 1.07)
        {
            double lowest = 1.0, highest = 0.0, roughLowest = 1.0;
            for (int step = 0; step < 16; ++step)
            {
                const auto largest = readAll (e, sineStretch (f / rate, step * kPi / 16.0));
                lowest = std::min (lowest, largest.peak);
                highest = std::max (highest, largest.peak);
                roughLowest = std::min (roughLowest, largest.rough);
            }
            const auto where = std::to_string (int (f)) + " Hz at " + std::to_string (int (rate)) + " Hz";
            EXPECT_LT (toDb (highest), 0.12) << where;
            if (f < 0.4535 * rate)
                EXPECT_GT (toDb (lowest), -0.1) << where;
            if (f < 0.4167 * rate)
                EXPECT_GT (toDb (roughLowest), -InterSamplePeakEstimator::kFirstLookShortfallDb) << where;
        }
    }
}

// The meter's part reads what libebur128 reads: the same largest value over noise, which has energy at every
// frequency, at each rate where its factor changes (4x, 2x, samples only).
TEST (InterSamplePeakEstimator, meterReadsAsLibebur128)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (unsigned seed : { 1u, 2u, 3u })
        {
            const auto x = dsptest::noise (8192, seed, 0.5f);
            InterSamplePeakEstimator e;
            e.prepare (rate);
            const auto largest = readAll (e, x);

            // libebur128 over the same stretch, without the margins' samples.
            ebur128_state* meter = ebur128_init (1, (unsigned long) rate, EBUR128_MODE_TRUE_PEAK);
            ebur128_add_frames_float (meter, x.data() + kMargin, x.size() - 2 * kMargin);
            double reference = 0.0;
            ebur128_true_peak (meter, 0, &reference);
            ebur128_destroy (&meter);

            const double ours = std::max (largest.meter, largest.sample);
            EXPECT_NEAR (toDb (ours), toDb (reference), 0.001) << rate << " Hz, seed " << seed;
        }
}

// The guard reads an interval only where the samples around it could make its peak pass the ceiling: the bound it
// uses must hold for any waveform. Noise, and noise made of alternating full-scale samples, try it.
TEST (InterSamplePeakEstimator, readingsStayWithinTheBoundOfTheSamplesAround)
{
    for (double rate : { 48000.0, 96000.0, 192000.0 })
    {
        InterSamplePeakEstimator e;
        e.prepare (rate);
        const int reach = e.meterReach();
        for (unsigned seed : { 4u, 5u })
        {
            auto x = dsptest::noise (4096, seed);
            for (size_t i = 0; i < x.size(); ++i)
                if (seed == 5u)
                    x[i] = std::copysign (1.0f, x[i]) * (i % 2 == 0 ? 1.0f : -1.0f);
            Lanes before{};
            for (int i = kMargin; i + 4 + kMargin <= (int) x.size(); i += 4)
            {
                const auto look = e.firstLook (x.data() + i);
                for (int lane = 0; lane < 4; ++lane)
                {
                    float around = 0.0f;
                    for (int s = i + lane - reach + 1; s <= i + lane + reach; ++s)
                        around = std::max (around, std::abs (x[(size_t) s]));
                    ASSERT_LE (look.meter[lane], around * e.meterReachGain() * 1.0001f)
                        << rate << " Hz at " << i + lane;
                }
                (void) e.peaksOfFour (x.data() + i, look, before);
            }
        }
    }
}
