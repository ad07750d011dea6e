/*
 * Derives both K-weighting sections for the given sample rate by the bilinear transform, then
 * loads them, narrowed to float, into all lanes of the two filters. Until prepare has run, the
 * sections pass the signal unchanged; it must run again when the rate changes, and it clears the
 * filter state.
 */
#include "dsp/filters/KWeighting.h"

#include <cmath>

namespace
{
constexpr double kShelfPiF0 = 5284.078578647624;    // pi x 1681.97 Hz
constexpr double kShelfGainPower = 0.1999921926985; // Vh = 10^this, 3.99984385397 dB
constexpr double kShelfVbExponent = 0.4996667741545416;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kHighPassPiF0 = 119.80611514566837; // pi x 38.135 Hz
constexpr double kHighPassQ = 0.5003270373253953;

BiquadCoefficients toFloat (const KWeighting::Design& d)
{
    return BiquadCoefficients::fromDouble (d.b0, d.b1, d.b2, d.a1, d.a2);
}
} // namespace

KWeighting::Design KWeighting::highShelfDesign (double sampleRate)
{
    const double k = std::tan (kShelfPiF0 / sampleRate);
    const double vh = std::pow (10.0, kShelfGainPower);
    const double vb = std::pow (vh, kShelfVbExponent);
    const double a0 = 1.0 + k / kShelfQ + k * k;
    // At DC numerator and denominator both sum to 4k²/a0, so the gain is 1; at Nyquist their ratio
    // is vh, about 1.585.
    return { (vh + vb * k / kShelfQ + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / kShelfQ + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / kShelfQ + k * k) / a0 };
}

KWeighting::Design KWeighting::highPassDesign (double sampleRate)
{
    const double k = std::tan (kHighPassPiF0 / sampleRate);
    const double a0 = 1.0 + k / kHighPassQ + k * k;
    // The numerator sums to 0, so DC is removed completely.
    return { 1.0 / a0, -2.0 / a0, 1.0 / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / kHighPassQ + k * k) / a0 };
}

void KWeighting::prepare (double sampleRate)
{
    shelf.setCoefficients (toFloat (highShelfDesign (sampleRate)));
    highPass.setCoefficients (toFloat (highPassDesign (sampleRate)));
    reset();
}
