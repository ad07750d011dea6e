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

void runEngine (benchmark::State& state, double sampleRate, const EngineSettings& settings, int blockSize)
{
    const auto programme = makeDemoProgramme (sampleRate, 4.0);
    const int length = programme.getNumSamples();
    auto work = programme;
    auto engine = std::make_unique<DynamicsEngine>();
    engine->prepareToPlay (sampleRate, blockSize);

    for (auto _ : state)
    {
        // The engine works in place; start each pass from the programme again.
        state.PauseTiming();
        work.makeCopyOf (programme, true);
        state.ResumeTiming();
        for (int start = 0; start < length; start += blockSize)
            engine->processBlock (settings, work.getWritePointer (0) + start, work.getWritePointer (1) + start,
                                  std::min (blockSize, length - start));
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    state.SetItemsProcessed ((int64_t) length * (int64_t) state.iterations());
    // Shown with an "s" suffix by the library; the number is nanoseconds of CPU time per stereo sample.
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (
        (double) length * (double) state.iterations() * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
