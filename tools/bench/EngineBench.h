#pragma once

#include "dsp/EngineSettings.h"

#include <benchmark/benchmark.h>

// The plug-in's default parameter values as the engine sees them.
EngineSettings defaultEngineSettings();

// Runs the engine over a few seconds of the demo programme at `sampleRate`, in 512-sample blocks unless told,
// and reports "ns_per_stereo_sample". Stage cases call it with their own settings.
void runEngine (benchmark::State& state, double sampleRate, const EngineSettings& settings, int blockSize = 512);
