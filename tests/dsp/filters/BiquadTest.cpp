#include "dsp/filters/Biquad.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace
{
using dsptest::kPi;

// Gain in dB of a sine at `frequency` after it has passed the section long enough to settle.
double measuredGainDb (const BiquadCoefficients& c, double frequency, double fs)
{
    Biquad b;
    b.setCoefficients (c);
    const int settle = (int) fs, measure = (int) fs / 2;
    double peak = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const float y = b.process ((float) std::sin (2.0 * kPi * frequency * i / fs));
        if (i >= settle)
            peak = std::max (peak, (double) std::abs (y));
    }
    return 20.0 * std::log10 (peak);
}

// Phase of the section's response at `frequency`, in degrees, from its coefficients.
double phaseDeg (const BiquadCoefficients& c, double frequency, double fs)
{
    const auto z1 = std::polar (1.0, -2.0 * kPi * frequency / fs);
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    const auto h = (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
    return std::arg (h) * 180.0 / kPi;
}
} // namespace

// Each design against its defining response: Butterworth low- and high-pass 3 dB down at their frequency and
// flat far from it, the band-pass at 0 dB in its centre, the all-pass flat everywhere.
TEST (Biquad, DesignsHaveTheirResponses)
{
    constexpr double fs = 48000.0, butterworth = 0.70710678118654752;
    const struct
    {
        const char* what;
        BiquadCoefficients c;
        double probeHz, gainDb;
    } cases[] = {
        { "low-pass at 1 kHz, at 1 kHz", BiquadCoefficients::lowPass (1000, fs, butterworth), 1000, -3.0103 },
        { "low-pass at 1 kHz, at 50 Hz", BiquadCoefficients::lowPass (1000, fs, butterworth), 50, 0.0 },
        { "high-pass at 90 Hz, at 90 Hz", BiquadCoefficients::highPass (90, fs, butterworth), 90, -3.0103 },
        { "high-pass at 90 Hz, at 5 kHz", BiquadCoefficients::highPass (90, fs, butterworth), 5000, 0.0 },
        { "band-pass at 2 kHz Q 1.4, at 2 kHz", BiquadCoefficients::bandPass (2000, fs, 1.4), 2000, 0.0 },
        { "all-pass at 44 Hz, at 44 Hz", BiquadCoefficients::allPass (44, fs, butterworth), 44, 0.0 },
        { "all-pass at 44 Hz, at 10 kHz", BiquadCoefficients::allPass (44, fs, butterworth), 10000, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (measuredGainDb (c.c, c.probeHz, fs), c.gainDb, 0.01) << c.what;

    // The all-pass turns the phase through -180 degrees at its frequency.
    EXPECT_NEAR (std::abs (phaseDeg (BiquadCoefficients::allPass (44, fs, butterworth), 44, fs)), 180.0,
                 0.1); // float coefficients
}

// The limiter's detector stands in for its fourth-order Linkwitz-Riley split with one all-pass: the split's
// two outputs summed are that all-pass, sample for sample, within what storing the coefficients as floats moves
// (under 0.002 of full scale, at 25 Hz and 96 kHz).
TEST (Biquad, LinkwitzRileySumIsTheAllPass)
{
    constexpr double q = 0.70710678118654752;
    for (double fs : { 44100.0, 96000.0 })
        for (double crossover : { 25.0, 44.0, 120.0 })
        {
            const auto lp = BiquadCoefficients::lowPass (crossover, fs, q);
            const auto hp = BiquadCoefficients::highPass (crossover, fs, q);
            PreciseStereoBiquad lp1, lp2, hp1, hp2, ap;
            lp1.setCoefficients (lp);
            lp2.setCoefficients (lp);
            hp1.setCoefficients (hp);
            hp2.setCoefficients (hp);
            ap.setCoefficients (BiquadCoefficients::allPass (crossover, fs, q));

            std::uint32_t state = 0x1234567u;
            double largestDifference = 0.0;
            for (int i = 0; i < (int) fs; ++i)
            {
                state = state * 1664525u + 1013904223u;
                const float x = float (state >> 8) / 8388608.0f - 1.0f + 0.5f * (float) std::sin (0.01 * i);
                const PreciseStereoBiquad::Lanes in{ x, x };
                const auto split = lp2.process (lp1.process (in)) + hp2.process (hp1.process (in));
                largestDifference = std::max (largestDifference, std::abs (split[0] - ap.process (in)[0]));
            }
            EXPECT_LT (largestDifference, 2.0e-3) << fs << " Hz, crossover " << crossover << " Hz";
        }
}

// The sections that may sit in the bass work in double: their rounding stays far under the signal, where float
// sections leave it only about 70 dB under at 44 Hz. The reference works the same float coefficients in long
// double.
TEST (PreciseStereoBiquad, bassSectionsRoundFarUnderTheSignal)
{
    constexpr double q = BiquadCoefficients::kButterworthQ;
    struct Case
    {
        const char* what;
        BiquadCoefficients c;
    };
    const double fs = 96000.0; // the higher the rate, the closer the poles sit to 1
    const Case cases[] = {
        { "limiter split low-pass, 25 Hz", BiquadCoefficients::lowPass (25.0, fs, q) },
        { "limiter split high-pass, 25 Hz", BiquadCoefficients::highPass (25.0, fs, q) },
        { "limiter detector all-pass, 25 Hz", BiquadCoefficients::allPass (25.0, fs, q) },
        { "compressor side-chain high-pass, 60 Hz", BiquadCoefficients::highPass (60.0, fs, q) },
        { "dynamic EQ band, 20 Hz", BiquadCoefficients::bandPass (20.0, fs, 0.2) },
    };
    for (const auto& c : cases)
    {
        PreciseStereoBiquad section;
        section.setCoefficients (c.c);
        long double s1 = 0, s2 = 0;
        double signal = 0.0, error = 0.0;
        std::uint32_t state = 0x2468ace1u;
        for (int i = 0; i < (int) fs * 2; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const float x =
                0.3f * (float (state >> 8) / 8388608.0f - 1.0f) + 0.6f * (float) std::sin (2.0 * kPi * 41.0 * i / fs);
            const long double y = (long double) c.c.b0 * x + s1;
            s1 = (long double) c.c.b1 * x - (long double) c.c.a1 * y + s2;
            s2 = (long double) c.c.b2 * x - (long double) c.c.a2 * y;
            const double out = section.process (PreciseStereoBiquad::Lanes{ x, -x })[0];
            signal += double (y * y);
            error += (out - double (y)) * (out - double (y));
        }
        EXPECT_GT (10.0 * std::log10 (signal / error), 140.0) << c.what;
    }
}

// Each lane of a LaneBiquad must give exactly what a Biquad with the lane's coefficients gives: the engine's
// filters moved to lanes without changing a single output sample.
TEST (LaneBiquad, everyLaneMatchesAPlainBiquadBitForBit)
{
    const double fs = 48000.0;
    const BiquadCoefficients designs[4] = {
        BiquadCoefficients::lowPass (60.0, fs, BiquadCoefficients::kButterworthQ),
        BiquadCoefficients::highPass (90.0, fs, BiquadCoefficients::kButterworthQ),
        BiquadCoefficients::bandPass (2500.0, fs, 1.2),
        BiquadCoefficients::allPass (44.0, fs, BiquadCoefficients::kButterworthQ),
    };
    LaneBiquad lanes;
    Biquad plain[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        lanes.setCoefficients (lane, designs[lane]);
        plain[lane].setCoefficients (designs[lane]);
    }

    std::uint32_t noise = 12345u;
    for (int i = 0; i < 20000; ++i)
    {
        float x[4];
        for (auto& v : x)
        {
            noise = noise * 1664525u + 1013904223u;
            v = float (int (noise >> 8) - (1 << 23)) / float (1 << 23);
        }
        const auto y = lanes.process (LaneBiquad::Lanes{ x[0], x[1], x[2], x[3] });
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ (y[lane], plain[lane].process (x[lane])) << "lane " << lane << ", sample " << i;
    }
}
