#pragma once

#include "OutputFormat.h"
#include "RenderCore.h"

#include <juce_core/juce_core.h>

#include <vector>

// One timeline step of a signal as the reference meter read it at the step's end, in LUFS and dB. A
// reading whose window is not yet full (momentary 400 ms, short-term 3 s), or of silence, is -inf.
struct LoudnessStep
{
    double momentaryLufs = 0.0;
    double shortTermLufs = 0.0;
    double samplePeakDb = 0.0; // of the step's samples, both channels
    double truePeakDb = 0.0;
};

// The windows a loudness figure needs: integrated loudness gates 400 ms blocks, the loudness range takes
// 3 s short-term readings.
constexpr double kMomentaryWindowSeconds = 0.4;
constexpr double kShortTermWindowSeconds = 3.0;

// Loudness and peaks of one signal, measured with libebur128 (an independent reference meter).
// Silence reads -inf; a figure whose window is longer than the signal is not measured: NaN. The peaks are the
// largest of the steps'.
struct SignalMeasurement
{
    double integratedLufs = 0.0;
    double loudnessRangeLu = 0.0;
    double samplePeakDbfs = 0.0;
    double truePeakDbtp = 0.0;
    std::vector<LoudnessStep> steps; // one per timeline step
};

SignalMeasurement measureSignal (const juce::AudioBuffer<float>& audio, double sampleRate);

struct RenderReport
{
    juce::String inputName, outputName; // empty output name: not written
    OutputFormat outputFormat;          // of the written output
    double sampleRate = 0.0;
    int inputChannels = 0;
    int lengthSamples = 0;          // the frames rendered
    juce::int64 framesPromised = 0; // by the input file's header; more than lengthSamples when truncated
    int blockSize = 0;
    int latencySamples = 0;
    std::vector<std::pair<juce::String, juce::String>> settings; // the preset and the --set assignments as given
    SignalMeasurement input, output;
    StageMaxima maxima;
    std::vector<StageMaxima> stageSteps;
    TelemetryRecord finalTelemetry;
    EngineSettings engineSettings; // as the render ran: the ceiling and the Auto Level target
};

RenderReport makeRenderReport (const juce::AudioBuffer<float>& input, const RenderResult& result, double sampleRate);

// The one warning a report can carry, about a truncated input; empty when the input was whole.
juce::String truncationWarning (const RenderReport& report);

// Numbers as the reports show them: fixed decimals, "-inf" for silence, "-" for a figure not measured.
juce::String formatDecibels (double value, int decimals);

// The report's figures, worded once for the printed report and the picture alike.
struct MeasurementRow
{
    juce::String label, input, output, unit;
};
// Loudness and peaks of the input and the output.
std::vector<MeasurementRow> measurementRows (const RenderReport& report);
// Each stage's extremes and the clip lamps, as label and reading.
std::vector<std::pair<juce::String, juce::String>> stageRows (const RenderReport& report);

// A few aligned lines for a person.
juce::String formatReportText (const RenderReport& report);
// The same as one JSON object on one line.
juce::String formatReportJson (const RenderReport& report);
