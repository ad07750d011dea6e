/*
 * Turns a frequency, sample rate and q into the five coefficients of a second-order section. Each
 * design takes its shared terms from one helper, divides by a0 in double and narrows to float
 * last. Nothing is limited here, so sampleRate and q must be non-zero and the frequency below
 * Nyquist.
 */
#include "dsp/filters/Biquad.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

struct Prewarp
{
    double cosW, alpha, n;
};

Prewarp prewarp (double frequency, double sampleRate, double q)
{
    const double w = 2.0 * kPi * frequency / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    return { std::cos (w), alpha, 1.0 + alpha };
}
} // namespace

BiquadCoefficients BiquadCoefficients::fromDouble (double b0, double b1, double b2, double a1, double a2)
{
    return { float (b0), float (b1), float (b2), float (a1), float (a2) };
}

BiquadCoefficients BiquadCoefficients::highPass (double frequency, double sampleRate, double q)
{
    const auto p = prewarp (frequency, sampleRate, q);
    // At a quarter of the sample rate with q = 0.7071, cosW is 0 and n is 1.7071, so b is 0.2929
    // and b1 is -0.5858.
    const double b = (1.0 + p.cosW) / 2.0 / p.n;
    return fromDouble (b, -(1.0 + p.cosW) / p.n, b, -2.0 * p.cosW / p.n, (1.0 - p.alpha) / p.n);
}

BiquadCoefficients BiquadCoefficients::lowPass (double frequency, double sampleRate, double q)
{
    const auto p = prewarp (frequency, sampleRate, q);
    const double b = (1.0 - p.cosW) / 2.0 / p.n;
    return fromDouble (b, (1.0 - p.cosW) / p.n, b, -2.0 * p.cosW / p.n, (1.0 - p.alpha) / p.n);
}

BiquadCoefficients BiquadCoefficients::bandPass (double frequency, double sampleRate, double q)
{
    const auto p = prewarp (frequency, sampleRate, q);
    return fromDouble (p.alpha / p.n, 0.0, -p.alpha / p.n, -2.0 * p.cosW / p.n, (1.0 - p.alpha) / p.n);
}

BiquadCoefficients BiquadCoefficients::allPass (double frequency, double sampleRate, double q)
{
    const auto p = prewarp (frequency, sampleRate, q);
    const double a1 = -2.0 * p.cosW / p.n, a2 = (1.0 - p.alpha) / p.n;
    // The numerator is the denominator reversed, which makes their magnitudes cancel at every
    // frequency.
    return fromDouble (a2, a1, 1.0, a1, a2);
}
