#pragma once

#include "dsp/EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>

// The block a host hands the engine, unless a case says otherwise, and the length of demo programme timed.
inline constexpr int kHostBlock = 512;
inline constexpr double kBenchSeconds = 4.0;

// The plug-in's default parameter values as the engine sees them.
EngineSettings defaultEngineSettings();

// Reports "ns_per_stereo_sample", shown with an "s" suffix by the library: nanoseconds of CPU time per stereo
// sample, for `samplesPerIteration` stereo samples in each iteration.
void reportNsPerStereoSample (benchmark::State& state, int samplesPerIteration);

// Times processBlock (left, right, n) over a copy of `programme`, in place, in consecutive blocks of `blockSize`
// as a host hands them over, and reports "ns_per_stereo_sample".
template <typename ProcessBlock>
void timeInBlocks (benchmark::State& state, const juce::AudioBuffer<float>& programme, int blockSize,
                   ProcessBlock&& processBlock)
{
    const int length = programme.getNumSamples();
    auto work = programme;
    for (auto _ : state)
    {
        // The work is in place; start each pass from the programme again.
        state.PauseTiming();
        work.makeCopyOf (programme, true);
        state.ResumeTiming();
        for (int start = 0; start < length; start += blockSize)
            processBlock (work.getWritePointer (0) + start, work.getWritePointer (1) + start,
                          std::min (blockSize, length - start));
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportNsPerStereoSample (state, length);
}

// Runs the engine over a few seconds of the demo programme at `sampleRate`, in host blocks unless told, and
// reports "ns_per_stereo_sample". Stage cases call it with their own settings.
void runEngine (benchmark::State& state, double sampleRate, const EngineSettings& settings, int blockSize = kHostBlock);

// The rate the stages are timed at on their own.
inline constexpr double kStageBenchRate = 48000.0;

// One stage alone over `programme` at kStageBenchRate as the engine runs it: per host block,
// configured (unchanged settings cost a comparison), then its processBlock, which works through the block in
// its own pieces. Reports "ns_per_stereo_sample".
template <typename Stage>
void runStageAlone (benchmark::State& state, const juce::AudioBuffer<float>& programme,
                    const typename Stage::Settings& settings)
{
    Stage stage;
    stage.prepare (kStageBenchRate);
    timeInBlocks (state, programme, kHostBlock,
                  [&] (float* left, float* right, int n)
                  {
                      stage.configure (settings);
                      stage.processBlock (left, right, n);
                  });
}
