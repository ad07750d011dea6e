// corvane-longrun [hours] [sample rate] [block size]: runs hours of audio (13 by default, past the 2^31-sample
// mark at 48 kHz) through the engine, synthesised on the fly and never stored, and reports per stretch of
// audio the engine's CPU time per block and how far the output strays from itself one period earlier.
//
// The input repeats exactly every second (tones, a noise table and a beat envelope), so once the slow rules
// have settled the output repeats too: a glitch, a counter overflowing or a meter misbehaving after billions
// of samples shows as a jump in that deviation. The output must stay finite and under the ceiling throughout.
#include "dsp/DynamicsEngine.h"
#include "dsp/math/LevelMath.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
double threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) * 1.0e9 + double (t.tv_nsec);
}

// One second of a loud, busy master: bass and mid tones, noise, and a beat envelope four times a second.
std::vector<float> makePeriod (double fs, int channel)
{
    constexpr double pi = 3.14159265358979323846;
    const auto n = (size_t) std::llround (fs);
    std::vector<float> x (n);
    std::uint32_t state = 0x12345678u + (std::uint32_t) channel;
    for (size_t i = 0; i < n; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double t = double (i) / fs;
        const double noise = double (state) / 4294967295.0 * 2.0 - 1.0;
        const double beat = std::exp (-12.0 * std::fmod (t, 0.25));
        x[i] = float (1.1 * beat * std::sin (2.0 * pi * 55.0 * t + channel) + 0.5 * std::sin (2.0 * pi * 440.0 * t)
                      + 0.4 * noise * (0.3 + beat));
    }
    return x;
}

// What one stretch of the run measured.
struct Stretch
{
    double cpuNs = 0.0, maxBlockCpuNs = 0.0;
    long blocks = 0;
    float maxDeviation = 0.0f, peak = 0.0f;
    long nonFinite = 0, overCeiling = 0;
};

constexpr std::int64_t kMark = std::int64_t (1) << 31;

// The slow rules all on (Auto Level and its hand-off, the compressor's auto gain), the limiter at 4x true peak
// under a ceiling of -1 dBFS.
EngineSettings longRunSettings()
{
    EngineSettings s;
    s.alOn = true;
    s.autoHandoff = true;
    s.compAutogain = true;
    s.limTruePeak = 2;
    s.limCeiling = -1.0f;
    return s;
}

// The run's input and what the engine made of it one period ago, sample by sample of the period.
struct Periods
{
    std::vector<float> input[2];
    std::vector<float> previous[2];

    explicit Periods (double fs)
        : input{ makePeriod (fs, 0), makePeriod (fs, 1) }, previous{ std::vector<float> (input[0].size()),
                                                                     std::vector<float> (input[0].size()) }
    {
    }

    std::int64_t length() const { return (std::int64_t) input[0].size(); }

    // The n samples of input from `position` on.
    void fill (std::int64_t position, std::vector<float>& left, std::vector<float>& right, int n) const
    {
        for (int i = 0; i < n; ++i)
        {
            const auto k = (size_t) ((position + i) % length());
            left[(size_t) i] = input[0][k];
            right[(size_t) i] = input[1][k];
        }
    }
};

// Counts the block's samples that are not finite or pass the ceiling and keeps each one for the next period;
// returns the block's largest deviation from the sample one period earlier.
float measureBlock (const std::vector<float>& left, const std::vector<float>& right, std::int64_t position, int n,
                    float ceiling, Periods& periods, Stretch& stretch)
{
    float blockDeviation = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto k = (size_t) ((position + i) % periods.length());
        for (int c = 0; c < 2; ++c)
        {
            const float y = c == 0 ? left[(size_t) i] : right[(size_t) i];
            if (! std::isfinite (y))
                ++stretch.nonFinite;
            if (std::abs (y) > ceiling)
                ++stretch.overCeiling;
            stretch.peak = std::max (stretch.peak, std::abs (y));
            blockDeviation = std::max (blockDeviation, std::abs (y - periods.previous[c][k]));
            periods.previous[c][k] = y;
        }
    }
    stretch.maxDeviation = std::max (stretch.maxDeviation, blockDeviation);
    return blockDeviation;
}

void printStretch (const Stretch& stretch, const DynamicsEngine& engine, std::int64_t position, double fs)
{
    const auto& r = engine.blockRecord();
    std::printf ("%8.2f %12lld %14.0f %14.0f %12.3g %10.4f %8.2f %8.2f %8ld\n", double (position) / fs / 3600.0,
                 (long long) position, stretch.cpuNs / double (stretch.blocks), stretch.maxBlockCpuNs,
                 double (stretch.maxDeviation), double (stretch.peak), double (r.limGrDb), double (r.outMomentaryLufs),
                 stretch.nonFinite + stretch.overCeiling);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    const double hours = argc > 1 ? std::atof (argv[1]) : 13.0;
    const double fs = argc > 2 ? std::atof (argv[2]) : 48000.0;
    const int blockSize = argc > 3 ? std::atoi (argv[3]) : 512;
    const auto total = (std::int64_t) (hours * 3600.0 * fs);
    const auto stretchLength = (std::int64_t) (1800.0 * fs); // report every half hour of audio

    const auto s = longRunSettings();
    const float ceiling = LevelMath::dbToGainInFloat (s.limCeiling);

    DynamicsEngine engine;
    engine.prepareToPlay (fs);

    Periods periods (fs);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

    std::printf ("%.2f h at %.0f Hz in blocks of %d: %lld samples (2^31 = %lld)\n", hours, fs, blockSize,
                 (long long) total, (long long) kMark);
    std::printf ("%8s %12s %14s %14s %12s %10s %8s %8s %8s\n", "hours", "sample", "cpu ns/block", "max ns/block",
                 "deviation", "peak", "limGr", "outM", "bad");

    Stretch stretch, aroundMark;
    bool failed = false;
    for (std::int64_t position = 0; position < total;)
    {
        const int n = (int) std::min<std::int64_t> (blockSize, total - position);
        periods.fill (position, left, right, n);

        const double start = threadCpuNanoseconds();
        engine.processBlock (s, left.data(), right.data(), n);
        const double used = threadCpuNanoseconds() - start;
        stretch.cpuNs += used;
        stretch.maxBlockCpuNs = std::max (stretch.maxBlockCpuNs, used);
        ++stretch.blocks;

        const bool nearMark =
            position + n > kMark - (std::int64_t) (10 * fs) && position < kMark + (std::int64_t) (10 * fs);
        const float deviation = measureBlock (left, right, position, n, ceiling, periods, stretch);
        if (nearMark)
            aroundMark.maxDeviation = std::max (aroundMark.maxDeviation, deviation);
        position += n;

        if (position % stretchLength < n || position == total)
        {
            printStretch (stretch, engine, position, fs);
            failed = failed || stretch.nonFinite > 0 || stretch.overCeiling > 0;
            stretch = Stretch{};
        }
    }

    std::printf ("largest deviation within 10 s of the 2^31 mark: %.3g\n", double (aroundMark.maxDeviation));
    std::printf ("%s\n", failed ? "FAILED: non-finite or over-ceiling output" : "no non-finite or over-ceiling sample");
    return failed ? 1 : 0;
}
