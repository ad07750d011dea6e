/*
 * Turns the plug-in's default parameters into engine settings, and times one engine over the demo
 * programme through timeInBlocks, which calls back here for the per-sample figure.
 */
#include "EngineBench.h"

#include "DemoProgramme.h"
#include "dsp/DynamicsEngine.h"
#include "plugin/EngineSettingsSource.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <memory>

EngineSettings defaultEngineSettings()
{
    VelmoraCorvaneProcessor processor;
    return makeEngineSettings (processor.parameters);
}

void reportNsPerStereoSample (benchmark::State& state, int samplesPerIteration)
{
    // The rate divides by CPU time and the inversion flips it: 192000 samples in 1.92 ms give
    // 1.92e-3 / 1.92e-4 = 10 ns.
    state.counters["ns_per_stereo_sample"] =
        benchmark::Counter ((double) samplesPerIteration * (double) state.iterations() * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runEngine (benchmark::State& state, double sampleRate, const EngineSettings& settings, int blockSize)
{
    const auto programme = makeDemoProgramme (sampleRate, kBenchSeconds);
    auto engine = std::make_unique<DynamicsEngine>();
    // Prepared once, outside the timed loop, so the engine's state carries over from pass to pass.
    engine->prepareToPlay (sampleRate);

    timeInBlocks (state, programme, blockSize,
                  [&] (float* left, float* right, int n) { engine->processBlock (settings, left, right, n); });
    state.SetItemsProcessed ((int64_t) programme.getNumSamples() * (int64_t) state.iterations());
}
