#include "RenderJob.h"

#include "DemoProgramme.h"
#include "FileIdentity.h"
#include "InputAudio.h"
#include "PresetOption.h"
#include "RenderPlot.h"
#include "StagedFile.h"
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr double kDemoSampleRate = 48000.0;

juce::String writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        return "cannot write to the output folder: " + file.getParentDirectory().getFullPathName();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return "cannot create a " + juce::String (bits) + "-bit WAV writer";
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return "writing the output failed (disk full?)";
    return {};
}

// Why `output` may not be written for `job`, or an empty string.
juce::String outputProblem (const RenderJob& job, const juce::File& output)
{
    if (output == juce::File())
        return {};
    if (const auto problem = outputPathProblem (output); problem.isNotEmpty())
        return problem;
    if (! job.demo && isSameFile (output, job.input))
        return "output " + output.getFullPathName() + " is the input file itself; the input is never overwritten";
    return {};
}
} // namespace

juce::String configureProcessor (VelmoraCorvaneProcessor& processor, const RenderOptions& o)
{
    if (o.presetIndex >= 0)
        applyPresetOption (processor, o.presetIndex);
    for (const auto& assignment : o.assignments)
        if (const auto problem = applyAssignment (processor.parameters, assignment); problem.isNotEmpty())
            return problem;
    return {};
}

RenderJobOutcome runRenderJob (VelmoraCorvaneProcessor& processor, const RenderOptions& o, const RenderJob& job,
                               const ProgressForLength& progressFor)
{
    RenderJobOutcome outcome;
    for (const auto& file : { job.output, job.plot, job.json })
        if ((outcome.error = outputProblem (job, file)).isNotEmpty())
            return outcome;
    if (job.plot != juce::File() && job.output != juce::File() && isSameFile (job.plot, job.output))
    {
        outcome.error = "the picture and the output are the same file: " + job.plot.getFullPathName();
        return outcome;
    }

    InputAudio input;
    if (job.demo)
    {
        input.audio = makeDemoProgramme (kDemoSampleRate);
        input.sampleRate = kDemoSampleRate;
        input.framesPromised = input.audio.getNumSamples();
    }
    else if ((outcome.error = readInputAudio (job.input, input)).isNotEmpty())
        return outcome;

    const double seconds = input.audio.getNumSamples() / input.sampleRate;
    const auto result = renderThroughProcessor (processor, input.audio, input.sampleRate, o.blockSize,
                                                progressFor ? progressFor (seconds) : RenderProgress{});

    auto& report = outcome.report = makeRenderReport (input.audio, result, input.sampleRate);
    report.framesPromised = input.framesPromised;
    report.inputName = job.inputName;
    report.outputName = job.output == juce::File() ? juce::String() : job.outputName;
    report.blockSize = o.blockSize;
    if (o.presetIndex >= 0)
        report.settings.emplace_back ("preset", factoryPresetName (o.presetIndex));
    for (const auto& a : o.assignments)
        report.settings.emplace_back (a.id, a.valueText);

    // Every output is finished under a temporary name before any is moved into place.
    std::vector<std::unique_ptr<StagedFile>> staged;
    const auto stage = [&] (const juce::File& target, const std::function<juce::String (const juce::File&)>& write)
    {
        if (target == juce::File() || outcome.error.isNotEmpty())
            return;
        staged.push_back (std::make_unique<StagedFile> (target));
        outcome.error = write (staged.back()->temporary());
    };
    stage (job.output, [&] (const juce::File& f) { return writeWav (f, result.output, input.sampleRate, o.bits); });
    stage (job.plot, [&] (const juce::File& f) { return writeRenderPlot (f, report); });
    stage (job.json,
           [&] (const juce::File& f)
           {
               return f.replaceWithText (formatReportJson (report))
                          ? juce::String()
                          : "cannot write the JSON report: " + job.json.getFullPathName();
           });
    if (outcome.error.isNotEmpty())
        return outcome;
    for (auto& file : staged)
        if ((outcome.error = file->commit()).isNotEmpty())
            return outcome;
    return outcome;
}
