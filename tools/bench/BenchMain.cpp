/*
 * Times the mastering engine under several settings, then the renderer's whole path through the
 * processor, as Google Benchmark cases. The engine cases each start from the default settings,
 * change what they measure and hand the result to runEngine with a sample rate or block size. The
 * registrations below bind those arguments and name the cases, and main parses the flags before
 * running them.
 */
#include "EngineBench.h"

#include "DemoProgramme.h"
#include "RenderCore.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
void engineDefault (benchmark::State& state, double sampleRate)
{
    runEngine (state, sampleRate, defaultEngineSettings());
}

// Small host blocks add the per-block work: settings, Auto-Handoff, the block's readings.
void engineDefaultSmallBlocks (benchmark::State& state, int blockSize)
{
    runEngine (state, 48000.0, defaultEngineSettings(), blockSize);
}

void engineTruePeak4x (benchmark::State& state, double sampleRate)
{
    auto settings = defaultEngineSettings();
    settings.limTruePeak = 2;
    runEngine (state, sampleRate, settings);
}

void engineAllStagesOn (benchmark::State& state, double sampleRate)
{
    // Every stage is switched on explicitly, so this case stays the full chain even if the
    // defaults change.
    auto settings = defaultEngineSettings();
    settings.deClip = true;
    settings.alOn = true;
    settings.deqOn = true;
    settings.compOn = true;
    settings.limOn = true;
    settings.limTruePeak = 2;
    runEngine (state, sampleRate, settings);
}

// Meters, de-clipper delay, look-ahead and dry path only: what the chain costs around its stages.
void engineStagesOff (benchmark::State& state, double sampleRate)
{
    auto settings = defaultEngineSettings();
    settings.deClip = settings.deqOn = settings.alOn = settings.compOn = settings.limOn = false;
    runEngine (state, sampleRate, settings);
}

// The whole renderer path (processor, parameter snapshot, telemetry, latency tail) over the 20 s demo.
void rendererRealTime (benchmark::State& state)
{
    constexpr double kRate = 48000.0;
    const auto programme = makeDemoProgramme (kRate);
    // Built once, outside the timed loop, like the programme: neither one's construction counts,
    // and all iterations share this processor.
    VelmoraCorvaneProcessor processor;
    for (auto _ : state)
        benchmark::DoNotOptimize (renderThroughProcessor (processor, programme, kRate, 512).output.getReadPointer (0));
    const double audioSeconds = programme.getNumSamples() / kRate;
    // kIsRate divides the total by the measured time: 10 passes over 20 s of audio in 4 s give 200
    // / 4 = 50 times real time.
    state.counters["x_real_time"] =
        benchmark::Counter (audioSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (engineDefault, 44k1, 44100.0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineDefault, 48k, 48000.0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineDefault, 96k, 96000.0)->Unit (benchmark::kMillisecond);
// The last argument here is the block size, not the rate: at 48 kHz, 32 samples make 48000 / 32 =
// 1500 blocks per second of audio.
BENCHMARK_CAPTURE (engineDefaultSmallBlocks, 48k_32, 32)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineTruePeak4x, 44k1, 44100.0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineTruePeak4x, 48k, 48000.0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineTruePeak4x, 96k, 96000.0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineAllStagesOn, 48k, 48000.0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineStagesOff, 48k, 48000.0)->Unit (benchmark::kMillisecond);
BENCHMARK (rendererRealTime)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The processor has a message-thread timer; this thread plays the message thread.
    juce::ScopedJuceInitialiser_GUI juce;
    // Removes the flags it recognises from argv, so it must run before the check for leftovers,
    // which ends the program with 1 before anything is timed.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
