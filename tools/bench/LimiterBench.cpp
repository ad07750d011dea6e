// Cost of the limiter per true-peak mode (inside the engine with the other stages off, compare with
// engineStagesOff, and on its own), and the overshoot its output keeps between the samples.
#include "EngineBench.h"

#include "DemoProgramme.h"
#include "dsp/Limiter.h"
#include "support/TortureSignals.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
const char* const kModeNames[] = { "OFF", "2x", "4x" };

EngineSettings limiterSettings (EngineSettings s, int truePeakMode)
{
    s.limOn = true;
    s.limTruePeak = truePeakMode;
    return s;
}

void engineLimiterOnly (benchmark::State& state, int truePeakMode)
{
    auto s = defaultEngineSettings();
    s.deClip = s.deqOn = s.alOn = s.compOn = false;
    runEngine (state, 48000.0, limiterSettings (s, truePeakMode));
}

// The stage alone over the demo programme, configured once per 512-sample block as in the engine.
void limiterAlone (benchmark::State& state, int truePeakMode)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const auto programme = makeDemoProgramme (kRate, 4.0);
    const int length = programme.getNumSamples();
    const float* inL = programme.getReadPointer (0);
    const float* inR = programme.getReadPointer (1);
    const auto settings = limiterSettings (defaultEngineSettings(), truePeakMode);
    Limiter limiter;
    limiter.prepare (kRate);
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (int start = 0; start < length; start += kBlock)
        {
            limiter.configure (settings, 0.0f);
            const int end = std::min (length, start + kBlock);
            for (int i = start; i < end; ++i)
            {
                float l = inL[i], r = inR[i];
                limiter.processSample (l, r);
                sink += l + r;
            }
        }
        benchmark::DoNotOptimize (sink);
    }
    state.SetLabel (kModeNames[truePeakMode]);
    // Shown with an "s" suffix by the library; the number is nanoseconds of CPU time per stereo sample.
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (
        (double) length * (double) state.iterations() * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double truePeakDb (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    ebur128_state* meter = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames (2 * left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    ebur128_add_frames_float (meter, frames.data(), left.size());
    double peak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel)
    {
        double channelPeak = 0.0;
        if (ebur128_true_peak (meter, channel, &channelPeak) == EBUR128_SUCCESS)
            peak = std::max (peak, channelPeak);
    }
    ebur128_destroy (&meter);
    return 20.0 * std::log10 (std::max (1e-12, peak));
}

// The output true peak (libebur128: 4x oversampled below 96 kHz, 2x at 96 kHz) of the torture set through
// the plug-in's default limiter settings, per signal and true-peak mode. Printed once; the time is incidental.
void limiterTruePeakOvershoot (benchmark::State& state)
{
    static bool printed = false; // once, also when the run is repeated
    for (auto _ : state)
    {
        if (printed)
            continue;
        printed = true;
        std::printf ("\nLimiter output true peak in dBTP; ceiling -1 dBFS, plug-in defaults, safety clip on\n");
        std::printf ("%-7s %-24s %7s %7s %7s %17s\n", "rate", "signal", "OFF", "2x", "4x", "sample peak max");
        const auto defaults = defaultEngineSettings();
        for (double fs : { 44100.0, 48000.0, 96000.0 })
        {
            for (const auto& sig : torture::makeSet (fs))
            {
                double truePeak[3];
                float samplePeak = 0.0f;
                for (int mode = 0; mode < 3; ++mode)
                {
                    Limiter limiter;
                    limiter.prepare (fs);
                    limiter.configure (limiterSettings (defaults, mode), 0.0f);
                    std::vector<float> left (sig.left), right (sig.right);
                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        limiter.processSample (left[i], right[i]);
                        samplePeak = std::max ({ samplePeak, std::abs (left[i]), std::abs (right[i]) });
                    }
                    truePeak[mode] = truePeakDb (left, right, fs);
                }
                std::printf ("%-7.0f %-24s %+7.2f %+7.2f %+7.2f %+12.4f dBFS\n", fs, sig.name.c_str(), truePeak[0],
                             truePeak[1], truePeak[2], 20.0 * std::log10 (samplePeak));
            }
        }
        std::printf ("\n");
        std::fflush (stdout);
    }
}
} // namespace

BENCHMARK_CAPTURE (engineLimiterOnly, OFF, 0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineLimiterOnly, 2x, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineLimiterOnly, 4x, 2)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (limiterAlone, OFF, 0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (limiterAlone, 2x, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (limiterAlone, 4x, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (limiterTruePeakOvershoot)->Iterations (1)->Unit (benchmark::kMillisecond);
