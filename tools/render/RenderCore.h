#pragma once

#include "dsp/MeterTelemetry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class VelmoraCorvaneProcessor;

// The largest readings the telemetry showed over a render, block by block.
struct StageMaxima
{
    float deqMaxCutDb = 0.0f;   // largest downward dynamic EQ gain change, positive dB
    float deqMaxBoostDb = 0.0f; // largest upward dynamic EQ gain change, dB
    float alMinGainDb = 0.0f;
    float alMaxGainDb = 0.0f;
    float compMaxGrDb = 0.0f;
    float limMaxGrDb = 0.0f;
    float safetyClipMaxDb = 0.0f;
};

struct RenderResult
{
    juce::AudioBuffer<float> output; // stereo, time-aligned with the input, same length
    StageMaxima maxima;
    TelemetryRecord finalTelemetry;
    int latencySamples = 0;
};

// Called with the fraction done, now and then.
using RenderProgress = std::function<void (double fraction)>;

// Runs `input` (one or two channels; mono is played on both) through the processor the way a host does:
// prepareToPlay at `sampleRate`, then processBlock in blocks of `blockSize`, then `latencySamples` of
// silence so the tail comes out. The output drops the first `latencySamples`, so it lines up with the input.
RenderResult renderThroughProcessor (VelmoraCorvaneProcessor& processor, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, const RenderProgress& progress = {});
