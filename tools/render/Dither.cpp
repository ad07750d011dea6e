#include "Dither.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
// Each channel's noise has a seed of its own, so left and right are uncorrelated.
constexpr std::uint64_t kChannelSeeds[] = { 0x5eed0c0a7a5e0001ull, 0x5eed0c0a7a5e0002ull };

// Wannamaker, "Psychoacoustically Optimal Noise Shaping", J. Audio Eng. Soc. 40 (7/8), 1992: the nine-tap
// F-weighted error-feedback filter for 44.1 kHz. The error spectrum becomes |1 - sum h[k] z^-(k+1)|^2: about
// 18 dB down around 3 to 4 kHz, where hearing is keenest, and lifted towards 20 kHz, where it is dullest.
constexpr std::array<double, 9> kFWeightedFeedback = { 2.412,  -3.370, 3.937,  -4.174, 3.353,
                                                       -2.205, 1.281,  -0.569, 0.0847 };

// Each kind's name on the command line and in the JSON, and in the printed report; in the order of DitherKind.
struct DitherNames
{
    DitherKind kind;
    const char* name;
    const char* description;
};
constexpr DitherNames kDitherNames[] = { { DitherKind::off, "off", "no dither" },
                                         { DitherKind::tpdf, "tpdf", "TPDF dither" },
                                         { DitherKind::shaped, "shaped", "noise-shaped dither" } };

// SplitMix64: small, fast and the same on every platform.
class NoiseSource
{
public:
    explicit NoiseSource (std::uint64_t seed) : state (seed) {}

    // Triangular noise between -1 and +1 step: the difference of two uniform values on a 2^-24 grid, so the
    // sum is exact.
    double triangular()
    {
        const auto a = (std::int64_t) (next() >> 40), b = (std::int64_t) (next() >> 40);
        return (double) (a - b) * 0x1p-24;
    }

private:
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::uint64_t state;
};

// The past total errors of one channel, newest first.
struct ErrorHistory
{
    std::array<double, kFWeightedFeedback.size()> errors{};

    double feedback() const
    {
        double sum = 0.0;
        for (size_t k = 0; k < errors.size(); ++k)
            sum += kFWeightedFeedback[k] * errors[k];
        return sum;
    }
    void push (double error)
    {
        for (size_t k = errors.size() - 1; k > 0; --k)
            errors[k] = errors[k - 1];
        errors[0] = error;
    }
};
} // namespace

juce::String ditherName (DitherKind kind)
{
    return kDitherNames[(size_t) kind].name;
}

juce::String ditherDescription (DitherKind kind)
{
    return kDitherNames[(size_t) kind].description;
}

bool parseDitherName (const juce::String& name, DitherKind& kind)
{
    for (const auto& entry : kDitherNames)
        if (name.equalsIgnoreCase (entry.name))
        {
            kind = entry.kind;
            return true;
        }
    return false;
}

void reduceWordLength (juce::AudioBuffer<float>& audio, int bits, DitherKind kind, float ceilingGain)
{
    const double scale = std::ldexp (1.0, bits - 1);
    const double highest = scale - 1.0, lowest = -scale;
    const double ceilingSteps = std::floor ((double) ceilingGain * scale);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        NoiseSource noise (kChannelSeeds[(size_t) ch % std::size (kChannelSeeds)] + (std::uint64_t) (ch / 2));
        ErrorHistory history;
        auto* samples = audio.getWritePointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double wanted = (double) samples[i] * scale; // exact: a power-of-two scale
            const double target = kind == DitherKind::shaped ? wanted - history.feedback() : wanted;
            const double dither = kind == DitherKind::off ? 0.0 : noise.triangular();
            double step = std::floor (target + dither + 0.5);
            if (kind == DitherKind::shaped)
                history.push (step - target); // before the limit below, so the loop never winds up

            // One step of headroom over the ceiling, or over the sample itself where it already passes it.
            const double limit = std::max (ceilingSteps, std::floor (std::abs (wanted))) + 1.0;
            step = std::clamp (step, std::max (-limit, lowest), std::min (limit, highest));
            samples[i] = (float) (step / scale);
        }
    }
}
