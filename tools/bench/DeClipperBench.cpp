#include "DemoProgramme.h"
#include "dsp/StageSettings.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The de-clipper alone over 4 s at 48 kHz: the clipped demo programme (typical), and a full-scale square
// wave whose long flat runs make every sample search the whole window (the worst case).
void deClipperAlone (benchmark::State& state, bool square)
{
    constexpr double kRate = 48000.0;
    auto programme = makeDemoProgramme (kRate, 4.0);
    const int length = programme.getNumSamples();
    if (square)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                programme.setSample (c, i, (i / 240) % 2 == 0 ? 1.0f : -1.0f);

    auto settings = defaultDeClipperSettings();
    settings.on = true;
    DeClipper deClipper;
    deClipper.prepare (kRate);
    deClipper.configure (settings);
    const float* left = programme.getReadPointer (0);
    const float* right = programme.getReadPointer (1);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            float l = left[i], r = right[i];
            deClipper.processSample (l, r);
            sum += l + r;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (
        (double) length * (double) state.iterations() * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (deClipperAlone, clipped_demo_48k, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (deClipperAlone, full_scale_square_48k, true)->Unit (benchmark::kMillisecond);
