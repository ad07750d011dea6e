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

void configureStage (DynamicEq& stage, const EngineSettings& s) { stage.configure (dynamicEqSettings (s, 0.0f)); }
void configureStage (Compressor& stage, const EngineSettings& s) { stage.configure (compressorSettings (s, 0.0f)); }

// One stage alone over the programme, configured once per 512-sample block as in the engine.
template <typename Stage>
void stageAlone (benchmark::State& state, const EngineSettings& settings)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const auto programme = makeDemoProgramme (kRate, 4.0);
    const int length = programme.getNumSamples();
    const float* inL = programme.getReadPointer (0);
    const float* inR = programme.getReadPointer (1);
    Stage stage;
    stage.prepare (kRate);
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (int start = 0; start < length; start += kBlock)
        {
            configureStage (stage, settings);
            const int end = std::min (length, start + kBlock);
            for (int i = start; i < end; ++i)
            {
                float l = inL[i], r = inR[i];
                stage.processSample (l, r);
                sink += l + r;
            }
        }
        benchmark::DoNotOptimize (sink);
    }
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (
        (double) length * (double) state.iterations() * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void dynamicEqAlone (benchmark::State& state, bool busy)
{
    const auto s = onlyStage (true, false);
    stageAlone<DynamicEq> (state, busy ? busyDynamicEq (s) : s);
}

void compressorAlone (benchmark::State& state, bool busy)
{
    const auto s = onlyStage (false, true);
    stageAlone<Compressor> (state, busy ? busyCompressor (s) : s);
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
