#pragma once

#include "RenderCore.h"

#include <juce_core/juce_core.h>

#include <vector>

// Loudness and peaks of one signal, measured with libebur128 (an independent reference meter).
// Silence reads -inf.
struct SignalMeasurement
{
    double integratedLufs = 0.0;
    double loudnessRangeLu = 0.0;
    double samplePeakDbfs = 0.0;
    double truePeakDbtp = 0.0;
};

SignalMeasurement measureSignal (const juce::AudioBuffer<float>& audio, double sampleRate);

struct RenderReport
{
    juce::String inputName, outputName; // empty output name: not written
    double sampleRate = 0.0;
    int inputChannels = 0;
    int lengthSamples = 0;          // the frames rendered
    juce::int64 framesPromised = 0; // by the input file's header; more than lengthSamples when truncated
    int blockSize = 0;
    int latencySamples = 0;
    std::vector<std::pair<juce::String, juce::String>> settings; // the --set assignments as given
    SignalMeasurement input, output;
    StageMaxima maxima;
    TelemetryRecord finalTelemetry;
};

RenderReport makeRenderReport (const juce::AudioBuffer<float>& input, const RenderResult& result,
                               double sampleRate);

// The one warning a report can carry, about a truncated input; empty when the input was whole.
juce::String truncationWarning (const RenderReport& report);

// A few aligned lines for a person.
juce::String formatReportText (const RenderReport& report);
// The same as one JSON object on one line.
juce::String formatReportJson (const RenderReport& report);
