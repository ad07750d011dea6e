/*
 * Measures a render's input and output, gathers the readings with the render's own results in a
 * RenderReport, and words that report as text or JSON. makeRenderReport does the gathering but
 * leaves the names, output format, block size and settings at their defaults, so these have to be
 * filled in before a report is formatted. Infinite and NaN readings travel through the report as
 * plain doubles, and only formatDecibels and jsonNumber turn them into words or null. The row
 * functions give the printed report and the picture the same wording.
 */
#include "RenderReport.h"

#include "Interruption.h"
#include "dsp/math/LevelMath.h"

#include <ebur128.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Silence and "too short to measure" are separate values because the printed report shows them
// differently, as "-inf" and "-".
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();

// JSON has no infinity or NaN, so both become null, and a reader of the JSON cannot tell silence
// from a figure not measured.
juce::String jsonNumber (double value, int decimals)
{
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("null");
}

// Adds the quotes and escapes what needs it, so a file name with a quote or backslash still gives
// valid JSON.
juce::String jsonString (const juce::String& s)
{
    return juce::JSON::toString (juce::var (s));
}

juce::String jsonBool (bool b)
{
    return b ? "true" : "false";
}

juce::String measurementJson (const SignalMeasurement& m)
{
    return "{\"integratedLufs\":" + jsonNumber (m.integratedLufs, 2) + ",\"loudnessRangeLu\":"
           + jsonNumber (m.loudnessRangeLu, 2) + ",\"samplePeakDbfs\":" + jsonNumber (m.samplePeakDbfs, 2)
           + ",\"truePeakDbtp\":" + jsonNumber (m.truePeakDbtp, 2) + "}";
}

juce::String outputFormatJson (const RenderReport& r)
{
    // Without a written output the format holds only defaults, which would read as facts.
    if (r.outputName.isEmpty())
        return "null";
    const auto& f = r.outputFormat;
    return "{\"type\":" + jsonString (containerName (f.container)) + ",\"bits\":" + juce::String (f.bits)
           + ",\"float\":" + jsonBool (f.isFloat()) + ",\"dither\":" + jsonString (ditherName (f.dither)) + "}";
}

// The reference to an array of two lets only a pair of that size compile; index 0 is the left
// channel.
juce::String lamps (const bool (&latched)[2])
{
    return juce::String (latched[0] ? "L CLIP" : "L ok") + "  " + (latched[1] ? "R CLIP" : "R ok");
}
} // namespace

// Feeds the signal to one meter step by step and takes the momentary, short-term and peak readings
// after each step. The integrated loudness and the range come from the same meter once the loop is
// over.
SignalMeasurement measureSignal (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Also the result when the meter cannot be created or there are no channels. The peaks start
    // at -inf so that the first step's reading replaces them.
    SignalMeasurement m{ kMinusInfinity, 0.0, kMinusInfinity, kMinusInfinity, {} };
    const unsigned channels = (unsigned) audio.getNumChannels();
    const auto mode = EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK
                      | EBUR128_MODE_TRUE_PEAK;
    // ebur128_destroy wants the address of a pointer, which the lambda's own copy provides. A
    // failed init gives null, for which unique_ptr does not call the deleter. The library takes a
    // whole sample rate, hence the rounding.
    std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
        ebur128_init (channels, (unsigned long) std::lround (sampleRate), mode),
        [] (ebur128_state* s) { ebur128_destroy (&s); });
    if (state == nullptr || channels == 0)
        return m;

    // libebur128 takes interleaved frames; one step at a time, so each step's readings can be taken.
    const int stepSamples = timelineStepSamples (sampleRate);
    const double momentaryWindow = kMomentaryWindowSeconds * sampleRate;
    const double shortTermWindow = kShortTermWindowSeconds * sampleRate;
    std::vector<float> interleaved ((size_t) stepSamples * channels);
    double value = 0.0;
    // An interrupt ends the loop between two steps, so the timeline may then cover only the start
    // of the signal.
    for (int start = 0; start < audio.getNumSamples() && ! interruptRequested(); start += stepSamples)
    {
        // The last step may be short: 10000 frames in steps of 4800 give 4800, 4800 and 400. The
        // buffer keeps its full size and only the first n frames are handed over.
        const int n = std::min (stepSamples, audio.getNumSamples() - start);
        for (int i = 0; i < n; ++i)
            for (unsigned c = 0; c < channels; ++c)
                interleaved[(size_t) i * channels + c] = audio.getSample ((int) c, start + i);
        ebur128_add_frames_float (state.get(), interleaved.data(), (size_t) n);

        LoudnessStep step{ kMinusInfinity, kMinusInfinity, kMinusInfinity, kMinusInfinity };
        const int heard = start + n;
        // Until the window is full, part of it holds no signal and would pull the reading down, so
        // the step keeps -inf. At 48 kHz momentary readings start at 19200 frames and short-term
        // ones at 144000.
        if (heard >= momentaryWindow && ebur128_loudness_momentary (state.get(), &value) == EBUR128_SUCCESS)
            step.momentaryLufs = value;
        if (heard >= shortTermWindow && ebur128_loudness_shortterm (state.get(), &value) == EBUR128_SUCCESS)
            step.shortTermLufs = value;
        double samplePeak = 0.0, truePeak = 0.0;
        for (unsigned c = 0; c < channels; ++c)
        {
            // The "prev" peaks cover only the frames of the latest add call, so they must be read
            // before the next step is added. The louder channel gives the step's peak.
            if (ebur128_prev_sample_peak (state.get(), c, &value) == EBUR128_SUCCESS)
                samplePeak = std::max (samplePeak, value);
            if (ebur128_prev_true_peak (state.get(), c, &value) == EBUR128_SUCCESS)
                truePeak = std::max (truePeak, value);
        }
        step.samplePeakDb = LevelMath::amplitudeToDbInDouble (samplePeak);
        step.truePeakDb = LevelMath::amplitudeToDbInDouble (truePeak);
        m.samplePeakDbfs = std::max (m.samplePeakDbfs, step.samplePeakDb);
        m.truePeakDbtp = std::max (m.truePeakDbtp, step.truePeakDb);
        m.steps.push_back (step);
    }

    const int length = audio.getNumSamples();
    // NaN rather than -inf, so that a short signal is not taken for a silent one. At 48 kHz, 12000
    // frames get neither figure, and 96000 frames get integrated loudness but no range.
    if (length < momentaryWindow)
        m.integratedLufs = kNotMeasured;
    else
        m.integratedLufs = ebur128_loudness_global (state.get(), &value) == EBUR128_SUCCESS ? value : kMinusInfinity;
    if (length < shortTermWindow)
        m.loudnessRangeLu = kNotMeasured;
    else
        m.loudnessRangeLu = ebur128_loudness_range (state.get(), &value) == EBUR128_SUCCESS ? value : 0.0;
    return m;
}

RenderReport makeRenderReport (const juce::AudioBuffer<float>& input, const RenderResult& result, double sampleRate)
{
    RenderReport r;
    r.sampleRate = sampleRate;
    r.inputChannels = input.getNumChannels();
    r.lengthSamples = input.getNumSamples();
    // Starts equal to the rendered length, which means no truncation; a caller that knows the
    // header promised more has to raise it afterwards.
    r.framesPromised = r.lengthSamples;
    r.latencySamples = result.latencySamples;
    r.input = measureSignal (input, sampleRate);
    r.output = measureSignal (result.output, sampleRate);
    r.maxima = result.maxima;
    r.stageSteps = result.stageSteps;
    r.finalTelemetry = result.finalTelemetry;
    r.engineSettings = result.settings;
    return r;
}

juce::String truncationWarning (const RenderReport& r)
{
    // Only a header that promises more than was rendered counts: 48000 promised and 36000 held
    // gives a warning, equal numbers give none.
    if (r.framesPromised <= r.lengthSamples)
        return {};
    return "input is truncated: its header promises " + juce::String (r.framesPromised) + " frames, the file holds "
           + juce::String (r.lengthSamples) + "; only those were rendered";
}

juce::String formatDecibels (double value, int decimals)
{
    // Must come before the next test, which NaN would also enter and leave as "-inf", since NaN >
    // 0 is false.
    if (std::isnan (value))
        return "-";
    if (! std::isfinite (value))
        return value > 0 ? "inf" : "-inf";
    // A reading that rounds to nothing is "0.0", never "-0.0".
    const double scale = std::pow (10.0, decimals);
    // Adding 0.0 is what removes the sign: -0.04 at one decimal becomes -0.4, rounds to -0.0, and
    // -0.0 + 0.0 is 0.0.
    return juce::String (std::round (value * scale) / scale + 0.0, decimals);
}

std::vector<MeasurementRow> measurementRows (const RenderReport& r)
{
    const auto pair = [] (const char* label, double in, double out, const char* unit) {
        return MeasurementRow{ label, formatDecibels (in, 1), formatDecibels (out, 1), unit };
    };
    return { pair ("integrated loudness", r.input.integratedLufs, r.output.integratedLufs, "LUFS"),
             pair ("loudness range", r.input.loudnessRangeLu, r.output.loudnessRangeLu, "LU"),
             pair ("sample peak", r.input.samplePeakDbfs, r.output.samplePeakDbfs, "dBFS"),
             pair ("true peak", r.input.truePeakDbtp, r.output.truePeakDbtp, "dBTP") };
}

std::vector<std::pair<juce::String, juce::String>> stageRows (const RenderReport& r)
{
    const auto& m = r.maxima;
    // Cuts and reductions are amounts, positive when the level goes down, while the Auto Level
    // gain carries its sign: -2.5 and 4 read "gain -2.5 to 4.0 dB".
    return { { "dynamic EQ", "max cut " + formatDecibels (m.deqMaxCutDb, 1) + " dB, max boost "
                                 + formatDecibels (m.deqMaxBoostDb, 1) + " dB" },
             { "auto level",
               "gain " + formatDecibels (m.alMinGainDb, 1) + " to " + formatDecibels (m.alMaxGainDb, 1) + " dB" },
             { "compressor", "max reduction " + formatDecibels (m.compMaxGrDb, 1) + " dB" },
             { "limiter", "max reduction " + formatDecibels (m.limMaxGrDb, 1) + " dB, safety clip max "
                              + formatDecibels (m.safetyClipMaxDb, 1) + " dB" },
             { "clip lamps in", lamps (r.finalTelemetry.clipInLatched) },
             { "clip lamps out", lamps (r.finalTelemetry.clipOutLatched) } };
}

juce::String formatReportText (const RenderReport& r)
{
    juce::StringArray lines;
    // Labels have to stay shorter than 22 characters, or the value follows without a space; the
    // longest fixed one, "integrated loudness", has 19.
    const auto row = [] (const juce::String& label, const juce::String& value)
    { return label.paddedRight (' ', 22) + value; };
    lines.add (row ("input", r.inputName + "  (" + juce::String (r.inputChannels == 1 ? "mono" : "stereo") + ", "
                                 + juce::String (r.sampleRate, 0) + " Hz, "
                                 + juce::String (r.lengthSamples / r.sampleRate, 2) + " s)"));
    if (r.outputName.isNotEmpty())
        lines.add (row ("output", r.outputName + "  (" + describeOutputFormat (r.outputFormat) + ")"));
    lines.add (row ("block / latency",
                    juce::String (r.blockSize) + " / " + juce::String (r.latencySamples) + " samples (compensated)"));
    for (const auto& [id, value] : r.settings)
        lines.add (row ("set", id + " = " + value));
    if (const auto warning = truncationWarning (r); warning.isNotEmpty())
        lines.add (row ("warning", warning));
    lines.add ("");
    // The widths of 10 are those of the measurement rows below; change them together or the
    // headings move off their columns.
    lines.add (row ("", juce::String ("input").paddedLeft (' ', 10) + juce::String ("output").paddedLeft (' ', 10)));
    for (const auto& m : measurementRows (r))
        lines.add (row (m.label, m.input.paddedLeft (' ', 10) + m.output.paddedLeft (' ', 10) + "  " + m.unit));
    lines.add ("");
    for (const auto& [label, reading] : stageRows (r))
        lines.add (row (label, reading));
    return lines.joinIntoString ("\n") + "\n";
}

juce::String formatReportJson (const RenderReport& r)
{
    juce::String settings;
    // The comma goes before each entry except the first, which finds the text still empty. Values
    // stay JSON strings even when they look like numbers, so a threshold of -20 is written as
    // "-20".
    for (const auto& [id, value] : r.settings)
        settings << (settings.isEmpty() ? "" : ",") << jsonString (id) << ":" << jsonString (value);

    const auto& t = r.finalTelemetry;
    const auto warning = truncationWarning (r);
    // Written by hand in a fixed key order, with readings to two decimals where the printed report
    // has one. The warnings are an array, empty when there is none, so the key is present either
    // way.
    juce::String json;
    json << "{\"input\":" << jsonString (r.inputName)
         << ",\"output\":" << (r.outputName.isEmpty() ? juce::String ("null") : jsonString (r.outputName))
         << ",\"outputFormat\":" << outputFormatJson (r) << ",\"sampleRate\":" << juce::String (r.sampleRate, 0)
         << ",\"inputChannels\":" << r.inputChannels << ",\"lengthSamples\":" << r.lengthSamples
         << ",\"framesPromised\":" << r.framesPromised << ",\"warnings\":["
         << (warning.isEmpty() ? juce::String() : jsonString (warning)) << "]"
         << ",\"blockSize\":" << r.blockSize << ",\"latencySamples\":" << r.latencySamples << ",\"settings\":{"
         << settings << "}"
         << ",\"inputMeasurement\":" << measurementJson (r.input)
         << ",\"outputMeasurement\":" << measurementJson (r.output)
         << ",\"stages\":{\"deqMaxCutDb\":" << jsonNumber (r.maxima.deqMaxCutDb, 2)
         << ",\"deqMaxBoostDb\":" << jsonNumber (r.maxima.deqMaxBoostDb, 2)
         << ",\"alMinGainDb\":" << jsonNumber (r.maxima.alMinGainDb, 2)
         << ",\"alMaxGainDb\":" << jsonNumber (r.maxima.alMaxGainDb, 2)
         << ",\"compMaxGrDb\":" << jsonNumber (r.maxima.compMaxGrDb, 2)
         << ",\"limMaxGrDb\":" << jsonNumber (r.maxima.limMaxGrDb, 2)
         << ",\"safetyClipMaxDb\":" << jsonNumber (r.maxima.safetyClipMaxDb, 2) << "}"
         << ",\"clipLamps\":{\"inL\":" << jsonBool (t.clipInLatched[0]) << ",\"inR\":" << jsonBool (t.clipInLatched[1])
         << ",\"outL\":" << jsonBool (t.clipOutLatched[0]) << ",\"outR\":" << jsonBool (t.clipOutLatched[1]) << "}}";
    return json + "\n";
}
