#pragma once

#include <algorithm>
#include <cmath>

// The pieces the engine's interpolation filters are designed from, in double.
namespace WindowedSinc
{
inline constexpr double kPi = 3.14159265358979323846;

// sin(pi x) / (pi x), and 1 at the centre.
inline double sinc (double x) noexcept
{
    return std::abs (x) < 1e-9 ? 1.0 : std::sin (kPi * x) / (kPi * x);
}

// Modified Bessel function of order 0, 24 terms of its power series: the Kaiser window's shape.
inline double besselI0 (double z) noexcept
{
    const double q = (z / 2.0) * (z / 2.0);
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 24; ++k)
    {
        term *= q / (double (k) * double (k));
        sum += term;
    }
    return sum;
}

// A Kaiser window at c, from -1 to 1 across the window.
inline double kaiser (double c, double beta) noexcept
{
    return besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - c * c))) / besselI0 (beta);
}

// A Hann window at c, from -1 to 1 across the window; 0 outside.
inline double hann (double c) noexcept
{
    return std::abs (c) >= 1.0 ? 0.0 : 0.5 + 0.5 * std::cos (kPi * c);
}
} // namespace WindowedSinc
