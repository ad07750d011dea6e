// Cost of the loudness meters and the Auto Level: each on its own over the demo programme, the Auto Level
// inside the engine (compare with engineStagesOff, which already carries both loudness meters), and the
// integrated rescan once the one-hour gated ring is full.
#include "EngineBench.h"

#include "DemoProgramme.h"
#include "dsp/StageSettings.h"
#include "dsp/meters/LoudnessMeter.h"

#include <cmath>

namespace
{
// The meter takes each host block whole, as the engine's do.
void loudnessMeterAlone (benchmark::State& state)
{
    LoudnessMeter meter;
    meter.prepare (kStageBenchRate);
    timeInBlocks (state, makeDemoProgramme (kStageBenchRate, kBenchSeconds), kHostBlock,
                  [&] (const float* left, const float* right, int n) { meter.addSamples (left, right, n); });
}

void autoLevelAlone (benchmark::State& state)
{
    auto onAtShippedSettings = defaultAutoLevelSettings();
    onAtShippedSettings.on = true;
    runStageAlone<AutoLevel> (state, makeDemoProgramme (kStageBenchRate, kBenchSeconds), onAtShippedSettings);
}

void engineAutoLevelOnly (benchmark::State& state)
{
    auto settings = defaultEngineSettings();
    settings.deClip = settings.deqOn = settings.compOn = settings.limOn = false;
    settings.alOn = true;
    runEngine (state, kStageBenchRate, settings);
}

// The integrated reading rescans every gated block at every 100 ms block. At 500 Hz a block closes every
// 50 samples, so the full 36000-block ring is reached quickly; the rescan does not depend on the rate.
// "ns_per_48k_sample" spreads one rescan over the 4800 samples of a 48 kHz block.
void integratedRescanFullRing (benchmark::State& state)
{
    constexpr double kLowRate = 500.0;
    LoudnessMeter meter;
    meter.prepare (kLowRate);
    const int hop = meter.hopSamples();
    long long n = 0;
    auto feed = [&] (long long count)
    {
        for (long long i = 0; i < count; ++i, ++n)
        {
            const float x = float (0.1 * std::sin (6.283185307179586 * 100.0 * double (n) / kLowRate));
            meter.addSample (x, x);
        }
    };
    feed ((long long) LoudnessMeter::kGatedBlocks * hop + meter.windowSamples());

    for (auto _ : state)
    {
        feed (hop); // exactly one block, one rescan
        benchmark::DoNotOptimize (meter.integrated());
    }
    state.counters["ns_per_rescan"] = benchmark::Counter ((double) state.iterations() * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_48k_sample"] = benchmark::Counter (
        (double) state.iterations() * 4800.0 * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (loudnessMeterAlone)->Unit (benchmark::kMillisecond);
BENCHMARK (autoLevelAlone)->Unit (benchmark::kMillisecond);
BENCHMARK (engineAutoLevelOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (integratedRescanFullRing)->Unit (benchmark::kMicrosecond);
