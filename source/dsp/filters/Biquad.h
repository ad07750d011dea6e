#pragma once

#include "dsp/math/LevelMath.h"

#include <algorithm>
#include <type_traits>

// One second-order section in transposed direct form II; every filter of the engine is built from these.
// Coefficients are designed in double and stored as float (a0 normalised to 1).
struct BiquadCoefficients
{
    // 1 / sqrt(2): the maximally flat second-order response.
    static constexpr double kButterworthQ = 0.70710678118654752;

    // The stages design their filters at most at 0.45 fs, well under Nyquist, even at very low rates.
    static constexpr double kMaxFrequencyPerRate = 0.45;
    static double belowNyquist (double frequency, double sampleRate) noexcept
    {
        return std::min (frequency, kMaxFrequencyPerRate * sampleRate);
    }

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // Bilinear-transform designs with w = 2 pi f / fs, alpha = sin w / (2 q).
    static BiquadCoefficients highPass (double frequency, double sampleRate, double q);
    static BiquadCoefficients lowPass (double frequency, double sampleRate, double q);
    // Constant 0 dB peak gain at the centre frequency.
    static BiquadCoefficients bandPass (double frequency, double sampleRate, double q);
    // Unity gain at every frequency, phase turning through -180 degrees at the frequency. With q = 1/sqrt(2)
    // it is the sum of the two outputs of a fourth-order Linkwitz-Riley split at the same frequency.
    static BiquadCoefficients allPass (double frequency, double sampleRate, double q);
    // From coefficients already normalised by a0.
    static BiquadCoefficients fromDouble (double b0, double b1, double b2, double a1, double a2);
};

class Biquad
{
public:
    void setCoefficients (const BiquadCoefficients& c) noexcept { coeffs = c; }
    const BiquadCoefficients& coefficients() const noexcept { return coeffs; }

    void reset() noexcept { s1 = s2 = 0.0f; }

    float process (float x) noexcept
    {
        const float y = coeffs.b0 * x + s1;
        s1 = coeffs.b1 * x - coeffs.a1 * y + s2;
        s2 = coeffs.b2 * x - coeffs.a2 * y;
        return y;
    }

private:
    BiquadCoefficients coeffs;
    float s1 = 0.0f, s2 = 0.0f;
};

// Sections side by side in one vector, each lane with its own coefficients and state: the two channels of a
// stereo filter, or both channels of two filters fed the same input. Each lane does Biquad::process's arithmetic
// in the same order, in the vector's element type; the lanes run in one pass of vector instructions.
template <typename Vector>
class LaneBiquadOf
{
public:
    using Lanes = Vector;
    using Sample = std::remove_reference_t<decltype (Vector{}[0])>;
    static constexpr int kLanes = int (sizeof (Vector) / sizeof (Sample));

    // The same coefficients in every lane, or in one.
    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        for (int lane = 0; lane < kLanes; ++lane)
            setCoefficients (lane, c);
    }
    void setCoefficients (int lane, const BiquadCoefficients& c) noexcept
    {
        b0[lane] = c.b0;
        b1[lane] = c.b1;
        b2[lane] = c.b2;
        a1[lane] = c.a1;
        a2[lane] = c.a2;
    }

    void reset() noexcept { s1 = s2 = Lanes{}; }

    Lanes process (Lanes x) noexcept
    {
        const Lanes y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    Lanes b0 = lanes::broadcast<Lanes> (Sample (1)), b1{}, b2{}, a1{}, a2{};
    Lanes s1{}, s2{};
};

// Four float lanes: output bit for bit that of a Biquad with the lane's coefficients. For the meters'
// K-weighting and the bands well above the bass.
using LaneBiquad = LaneBiquadOf<LevelMath::Lanes>;

// The same worked in double, for every section in the audio path or a detector that may sit in the bass. In
// float, a section at 44 Hz (48 kHz) leaves rounding errors only 70 dB under its output, and they move with
// the last bit of its input; in double they stay far under float's own resolution. The coefficients are the
// same floats, so the response is unchanged.
using PreciseStereoBiquad = LaneBiquadOf<lanes::Double2>; // left, right
