#include "RenderReport.h"

#include <ebur128.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

double toDb (double amplitude)
{
    return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : kMinusInfinity;
}

juce::String number (double value, int decimals)
{
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String (value > 0 ? "inf" : "-inf");
}

juce::String jsonNumber (double value, int decimals)
{
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("null");
}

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
    return "{\"integratedLufs\":" + jsonNumber (m.integratedLufs, 2) +
           ",\"loudnessRangeLu\":" + jsonNumber (m.loudnessRangeLu, 2) +
           ",\"samplePeakDbfs\":" + jsonNumber (m.samplePeakDbfs, 2) +
           ",\"truePeakDbtp\":" + jsonNumber (m.truePeakDbtp, 2) + "}";
}

juce::String lamps (const bool (&latched)[2])
{
    return juce::String (latched[0] ? "L CLIP" : "L ok") + "  " + (latched[1] ? "R CLIP" : "R ok");
}
} // namespace

SignalMeasurement measureSignal (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    SignalMeasurement m;
    const unsigned channels = (unsigned)audio.getNumChannels();
    const auto mode = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK;
    std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
        ebur128_init (channels, (unsigned long)std::lround (sampleRate), mode),
        [] (ebur128_state* s) { ebur128_destroy (&s); });
    if (state == nullptr || channels == 0)
        return {kMinusInfinity, 0.0, kMinusInfinity, kMinusInfinity};

    // libebur128 takes interleaved frames.
    constexpr int kChunk = 8192;
    std::vector<float> interleaved ((size_t)kChunk * channels);
    for (int start = 0; start < audio.getNumSamples(); start += kChunk)
    {
        const int n = std::min (kChunk, audio.getNumSamples() - start);
        for (int i = 0; i < n; ++i)
            for (unsigned c = 0; c < channels; ++c)
                interleaved[(size_t)i * channels + c] = audio.getSample ((int)c, start + i);
        ebur128_add_frames_float (state.get(), interleaved.data(), (size_t)n);
    }

    double value = 0.0;
    m.integratedLufs =
        ebur128_loudness_global (state.get(), &value) == EBUR128_SUCCESS ? value : kMinusInfinity;
    m.loudnessRangeLu = ebur128_loudness_range (state.get(), &value) == EBUR128_SUCCESS ? value : 0.0;
    double samplePeak = 0.0, truePeak = 0.0;
    for (unsigned c = 0; c < channels; ++c)
    {
        if (ebur128_sample_peak (state.get(), c, &value) == EBUR128_SUCCESS)
            samplePeak = std::max (samplePeak, value);
        if (ebur128_true_peak (state.get(), c, &value) == EBUR128_SUCCESS)
            truePeak = std::max (truePeak, value);
    }
    m.samplePeakDbfs = toDb (samplePeak);
    m.truePeakDbtp = toDb (truePeak);
    return m;
}

RenderReport makeRenderReport (const juce::AudioBuffer<float>& input, const RenderResult& result,
                               double sampleRate)
{
    RenderReport r;
    r.sampleRate = sampleRate;
    r.inputChannels = input.getNumChannels();
    r.lengthSamples = input.getNumSamples();
    r.framesPromised = r.lengthSamples;
    r.latencySamples = result.latencySamples;
    r.input = measureSignal (input, sampleRate);
    r.output = measureSignal (result.output, sampleRate);
    r.maxima = result.maxima;
    r.finalTelemetry = result.finalTelemetry;
    return r;
}

juce::String truncationWarning (const RenderReport& r)
{
    if (r.framesPromised <= r.lengthSamples)
        return {};
    return "input is truncated: its header promises " + juce::String (r.framesPromised) +
           " frames, the file holds " + juce::String (r.lengthSamples) + "; only those were rendered";
}

juce::String formatReportText (const RenderReport& r)
{
    juce::StringArray lines;
    const auto row = [] (const juce::String& label, const juce::String& value)
    { return label.paddedRight (' ', 22) + value; };
    lines.add (row ("input", r.inputName + "  (" + juce::String (r.inputChannels == 1 ? "mono" : "stereo") +
                                 ", " + juce::String (r.sampleRate, 0) + " Hz, " +
                                 juce::String (r.lengthSamples / r.sampleRate, 2) + " s)"));
    if (r.outputName.isNotEmpty())
        lines.add (row ("output", r.outputName));
    lines.add (row ("block / latency", juce::String (r.blockSize) + " / " + juce::String (r.latencySamples) +
                                           " samples (compensated)"));
    for (const auto& [id, value] : r.settings)
        lines.add (row ("set", id + " = " + value));
    if (const auto warning = truncationWarning (r); warning.isNotEmpty())
        lines.add (row ("warning", warning));
    lines.add ("");
    lines.add (
        row ("", juce::String ("input").paddedLeft (' ', 10) + juce::String ("output").paddedLeft (' ', 10)));
    const auto pair = [&] (const juce::String& label, double in, double out, const juce::String& unit)
    {
        lines.add (row (label, number (in, 1).paddedLeft (' ', 10) + number (out, 1).paddedLeft (' ', 10) +
                                   "  " + unit));
    };
    pair ("integrated loudness", r.input.integratedLufs, r.output.integratedLufs, "LUFS");
    pair ("loudness range", r.input.loudnessRangeLu, r.output.loudnessRangeLu, "LU");
    pair ("sample peak", r.input.samplePeakDbfs, r.output.samplePeakDbfs, "dBFS");
    pair ("true peak", r.input.truePeakDbtp, r.output.truePeakDbtp, "dBTP");
    lines.add ("");
    lines.add (row ("dynamic EQ", "max cut " + number (r.maxima.deqMaxCutDb, 1) + " dB, max boost " +
                                      number (r.maxima.deqMaxBoostDb, 1) + " dB"));
    lines.add (row ("auto level", "gain " + number (r.maxima.alMinGainDb, 1) + " to " +
                                      number (r.maxima.alMaxGainDb, 1) + " dB"));
    lines.add (row ("compressor", "max reduction " + number (r.maxima.compMaxGrDb, 1) + " dB"));
    lines.add (row ("limiter", "max reduction " + number (r.maxima.limMaxGrDb, 1) + " dB, safety clip max " +
                                   number (r.maxima.safetyClipMaxDb, 1) + " dB"));
    lines.add (row ("clip lamps in", lamps (r.finalTelemetry.clipInLatched)));
    lines.add (row ("clip lamps out", lamps (r.finalTelemetry.clipOutLatched)));
    return lines.joinIntoString ("\n") + "\n";
}

juce::String formatReportJson (const RenderReport& r)
{
    juce::String settings;
    for (const auto& [id, value] : r.settings)
        settings << (settings.isEmpty() ? "" : ",") << jsonString (id) << ":" << jsonString (value);

    const auto& t = r.finalTelemetry;
    const auto warning = truncationWarning (r);
    juce::String json;
    json << "{\"input\":" << jsonString (r.inputName)
         << ",\"output\":" << (r.outputName.isEmpty() ? juce::String ("null") : jsonString (r.outputName))
         << ",\"sampleRate\":" << juce::String (r.sampleRate, 0) << ",\"inputChannels\":" << r.inputChannels
         << ",\"lengthSamples\":" << r.lengthSamples << ",\"framesPromised\":" << r.framesPromised
         << ",\"warnings\":[" << (warning.isEmpty() ? juce::String() : jsonString (warning)) << "]"
         << ",\"blockSize\":" << r.blockSize << ",\"latencySamples\":" << r.latencySamples
         << ",\"settings\":{" << settings << "}"
         << ",\"inputMeasurement\":" << measurementJson (r.input)
         << ",\"outputMeasurement\":" << measurementJson (r.output)
         << ",\"stages\":{\"deqMaxCutDb\":" << jsonNumber (r.maxima.deqMaxCutDb, 2)
         << ",\"deqMaxBoostDb\":" << jsonNumber (r.maxima.deqMaxBoostDb, 2)
         << ",\"alMinGainDb\":" << jsonNumber (r.maxima.alMinGainDb, 2)
         << ",\"alMaxGainDb\":" << jsonNumber (r.maxima.alMaxGainDb, 2)
         << ",\"compMaxGrDb\":" << jsonNumber (r.maxima.compMaxGrDb, 2)
         << ",\"limMaxGrDb\":" << jsonNumber (r.maxima.limMaxGrDb, 2)
         << ",\"safetyClipMaxDb\":" << jsonNumber (r.maxima.safetyClipMaxDb, 2) << "}"
         << ",\"clipLamps\":{\"inL\":" << jsonBool (t.clipInLatched[0])
         << ",\"inR\":" << jsonBool (t.clipInLatched[1]) << ",\"outL\":" << jsonBool (t.clipOutLatched[0])
         << ",\"outR\":" << jsonBool (t.clipOutLatched[1]) << "}}";
    return json + "\n";
}
