#pragma once

#include "dsp/EngineSettings.h"
#include "dsp/meters/MeterTelemetry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

class VelmoraCorvaneProcessor;

// The extremes of each stage's reading over a stretch of blocks: one step of the timeline, or the whole
// render (which starts from no gain change, so its cut and boost are never below 0).
struct StageMaxima
{
    float deqMaxCutDb = 0.0f;   // largest downward dynamic EQ gain change, positive dB
    float deqMaxBoostDb = 0.0f; // largest upward dynamic EQ gain change, dB
    float alMinGainDb = 0.0f;
    float alMaxGainDb = 0.0f;
    float compMaxGrDb = 0.0f;
    float limMaxGrDb = 0.0f;
    float safetyClipMaxDb = 0.0f;

    // The readings of one block alone.
    static StageMaxima of (const TelemetryRecord& block);
    // Widens these extremes to take in another stretch's.
    void include (const StageMaxima& other);
};

// The renderer's timelines advance in steps of 100 ms of the programme.
constexpr double kTimelineStepSeconds = 0.1;
int timelineStepSamples (double sampleRate);
int timelineSteps (int lengthSamples, double sampleRate);

struct RenderResult
{
    juce::AudioBuffer<float> output;     // stereo, time-aligned with the input, same length
    std::vector<StageMaxima> stageSteps; // the blocks that touched each step of the programme
    StageMaxima maxima;                  // the extremes of all steps
    TelemetryRecord finalTelemetry;
    EngineSettings settings; // as the last block ran
    int latencySamples = 0;
    bool interrupted = false; // stopped early by an interruption: the output is incomplete
};

// Called with the fraction done, now and then.
using RenderProgress = std::function<void (double fraction)>;

// Runs `input` (one or two channels; mono is played on both) through the processor the way a host does:
// prepareToPlay at `sampleRate`, then processBlock in blocks of `blockSize`, then `latencySamples` of
// silence so the tail comes out. The output drops the first `latencySamples`, so it lines up with the input.
// Stops early, marked interrupted, when an interruption is requested.
RenderResult renderThroughProcessor (VelmoraCorvaneProcessor& processor, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, const RenderProgress& progress = {});
