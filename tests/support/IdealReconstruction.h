#pragma once

// What an ideal converter reconstructs between samples: a long Kaiser-windowed sinc (256 samples each side, beta
// 12, stopband under -110 dB) read at 64 points per sample interval. Independent of the limiter's own estimators
// (other length, window and points). Also a steep low-pass that makes test programmes band-limited (nothing above
// 20 kHz) so that the reconstruction judges them. No framework.

#include <algorithm>
#include <cmath>
#include <vector>

namespace ideal
{
namespace detail
{
constexpr double kPi = 3.14159265358979323846;

inline double besselI0 (double z)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 60 && term > 1e-18 * sum; ++k)
    {
        term *= (z / (2.0 * k)) * (z / (2.0 * k));
        sum += term;
    }
    return sum;
}

inline double kaiserSinc (double distance, double halfWidth, double beta, double cutoff)
{
    const double c = distance / halfWidth;
    if (std::abs (c) >= 1.0)
        return 0.0;
    const double x = 2.0 * cutoff * distance;
    const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (kPi * x) / (kPi * x);
    return 2.0 * cutoff * sinc * besselI0 (beta * std::sqrt (1.0 - c * c)) / besselI0 (beta);
}

// Point p of `points` per interval, for the interval starting at sample i: weights for samples i - 255 .. i + 256.
struct Reconstructor
{
    static constexpr int kHalfWidth = 256;
    static constexpr int kPoints = 64;
    std::vector<std::vector<double>> weights;

    Reconstructor() : weights (kPoints, std::vector<double> (2 * kHalfWidth))
    {
        for (int p = 0; p < kPoints; ++p)
        {
            const double position = double (p) / kPoints;
            for (int k = -kHalfWidth + 1; k <= kHalfWidth; ++k)
                weights[(size_t) p][(size_t) (k + kHalfWidth - 1)] =
                    kaiserSinc (double (k) - position, kHalfWidth, 12.0, 0.5);
        }
    }

    double at (const std::vector<float>& x, long i, int point) const
    {
        const auto& w = weights[(size_t) point];
        double sum = 0.0;
        for (long k = -kHalfWidth + 1; k <= kHalfWidth; ++k)
        {
            const long s = i + k;
            if (s >= 0 && s < (long) x.size())
                sum += w[(size_t) (k + kHalfWidth - 1)] * double (x[(size_t) s]);
        }
        return sum;
    }
};

inline const Reconstructor& reconstructor()
{
    static const Reconstructor r;
    return r;
}
} // namespace detail

// The largest magnitude of the reconstructed waveform of one channel, taken as silent before its first sample, read
// from sample `from` on (a sine that starts abruptly carries energy up to Nyquist for a few milliseconds). Its
// last 256 samples are not read: their reconstruction depends on what would follow, and a stream goes on where a
// test stops. Every interval is first read coarsely (at 8 points, from the nearest 24 samples each side: within
// 0.3 dB below 0.46 fs); then the intervals whose coarse reading comes within 0.3 dB of the largest are read in
// full around their coarse peak (an eighth of an interval each side, at the 64 points per interval).
inline double peak (const std::vector<float>& x, long from = 0)
{
    constexpr int kCoarsePoints = 8, kCoarseReach = 24;
    constexpr int kFinePerCoarse = detail::Reconstructor::kPoints / kCoarsePoints;
    std::vector<std::vector<double>> coarse (kCoarsePoints, std::vector<double> (2 * kCoarseReach));
    for (int p = 0; p < kCoarsePoints; ++p)
        for (int k = -kCoarseReach + 1; k <= kCoarseReach; ++k)
            coarse[(size_t) p][(size_t) (k + kCoarseReach - 1)] =
                detail::kaiserSinc (double (k) - double (p) / kCoarsePoints, kCoarseReach, 8.0, 0.5);

    const long length = (long) x.size();
    const long n = std::max (0L, length - detail::Reconstructor::kHalfWidth);
    std::vector<float> coarsePeak ((size_t) n, 0.0f);
    std::vector<int> coarsePoint ((size_t) n, 0);
    double largestCoarse = 0.0;
    for (long i = from; i < n; ++i)
    {
        double largest = std::abs (double (x[(size_t) i]));
        for (int p = 1; p < kCoarsePoints; ++p)
        {
            double sum = 0.0;
            for (long k = -kCoarseReach + 1; k <= kCoarseReach; ++k)
                if (i + k >= 0)
                    sum += coarse[(size_t) p][(size_t) (k + kCoarseReach - 1)] * double (x[(size_t) (i + k)]);
            if (std::abs (sum) > largest)
            {
                largest = std::abs (sum);
                coarsePoint[(size_t) i] = p;
            }
        }
        coarsePeak[(size_t) i] = float (largest);
        largestCoarse = std::max (largestCoarse, largest);
    }

    const auto& full = detail::reconstructor();
    double result = 0.0;
    const double worthReading = largestCoarse * std::pow (10.0, -0.3 / 20.0);
    for (long i = from; i < n; ++i)
    {
        if (coarsePeak[(size_t) i] < worthReading)
            continue;
        const int centre = coarsePoint[(size_t) i] * kFinePerCoarse;
        for (int f = centre - kFinePerCoarse; f <= centre + kFinePerCoarse; ++f)
        {
            const long interval = i + (f < 0 ? -1 : f >= detail::Reconstructor::kPoints ? 1 : 0);
            const int point = (f + detail::Reconstructor::kPoints) % detail::Reconstructor::kPoints;
            result = std::max (result, std::abs (full.at (x, interval, point)));
        }
    }
    return result;
}

inline double peakDb (const std::vector<float>& left, const std::vector<float>& right, long from = 0)
{
    return 20.0 * std::log10 (std::max ({ 1e-12, peak (left, from), peak (right, from) }));
}

// A linear-phase low-pass (Kaiser-windowed sinc, 1023 taps, beta 10): flat to 19 kHz, under -100 dB from 20 kHz,
// so its output has nothing above 20 kHz. The delay of 511 samples is taken out: the output lines up with x.
inline std::vector<float> bandLimited (const std::vector<float>& x, double sampleRate)
{
    constexpr int kHalf = 511;
    const double cutoff = 19500.0 / sampleRate;
    std::vector<double> taps (2 * kHalf + 1);
    for (int k = -kHalf; k <= kHalf; ++k)
        taps[(size_t) (k + kHalf)] = detail::kaiserSinc (double (k), kHalf + 1.0, 10.0, cutoff);
    const long n = (long) x.size();
    std::vector<float> y ((size_t) n);
    for (long i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (long k = -kHalf; k <= kHalf; ++k)
            if (i - k >= 0 && i - k < n)
                sum += taps[(size_t) (k + kHalf)] * double (x[(size_t) (i - k)]);
        y[(size_t) i] = float (sum);
    }
    return y;
}
} // namespace ideal
