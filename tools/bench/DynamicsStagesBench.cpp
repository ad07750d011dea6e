// Cost of the dynamic EQ and the compressor: inside the engine (everything else off, compare with
// engineStagesOff) and on their own over the demo programme.
#include "EngineBench.h"

#include "DemoProgramme.h"
#include "dsp/StageSettings.h"

namespace
{
EngineSettings onlyStage (bool deq, bool comp)
{
    auto s = defaultEngineSettings();
    s.deClip = s.alOn = s.limOn = false;
    s.deqOn = deq;
    s.compOn = comp;
    return s;
}

// Compressor with every per-sample option: side-chain HPF, ENV, LT-INT, partial link (per-channel detectors), FILL.
EngineSettings busyCompressor (EngineSettings s)
{
    s.compCrest = 3;
    s.compScHpfHz = 90;
    s.compEnv = 0.5f;
    s.compLtInt = 0.5f;
    s.compStereoLink = 0.5f;
    s.compFill = -20.0f;
    return s;
}

// Dynamic EQ with the AUTO detector blend and auto release.
EngineSettings busyDynamicEq (EngineSettings s)
{
    s.deqMode = 2; // THRU
    s.deqCrest = 6;
    s.deqKnee = 6.0f;
    s.deqAutoRelease = 1.0f;
    return s;
}

void engineDynamicEqOnly (benchmark::State& state, bool busy)
{
    const auto s = onlyStage (true, false);
    runEngine (state, 48000.0, busy ? busyDynamicEq (s) : s);
}

void engineCompressorOnly (benchmark::State& state, bool busy)
{
    const auto s = onlyStage (false, true);
    runEngine (state, 48000.0, busy ? busyCompressor (s) : s);
}

void dynamicEqAlone (benchmark::State& state, bool busy)
{
    const auto s = onlyStage (true, false);
    runStageAlone<DynamicEq> (state, makeDemoProgramme (kStageBenchRate, kBenchSeconds),
                              dynamicEqSettings (busy ? busyDynamicEq (s) : s, 0.0f));
}

void compressorAlone (benchmark::State& state, bool busy)
{
    const auto s = onlyStage (false, true);
    runStageAlone<Compressor> (state, makeDemoProgramme (kStageBenchRate, kBenchSeconds),
                               compressorSettings (busy ? busyCompressor (s) : s, 0.0f));
}
} // namespace

BENCHMARK_CAPTURE (engineDynamicEqOnly, default_48k, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineDynamicEqOnly, auto_thru_48k, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineCompressorOnly, default_48k, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineCompressorOnly, all_options_48k, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (dynamicEqAlone, default_48k, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (dynamicEqAlone, auto_thru_48k, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (compressorAlone, default_48k, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (compressorAlone, all_options_48k, true)->Unit (benchmark::kMillisecond);
