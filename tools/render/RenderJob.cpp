#include "RenderJob.h"

#include "AudioFileWriter.h"
#include "DemoProgramme.h"
#include "FileIdentity.h"
#include "InputAudio.h"
#include "Interruption.h"
#include "PresetOption.h"
#include "RenderPlot.h"
#include "StagedFile.h"
#include "plugin/FactoryPresets.h"
#include "dsp/math/LevelMath.h"
#include "plugin/VelmoraCorvaneProcessor.h"

namespace
{
constexpr double kDemoSampleRate = 48000.0;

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

// Why the job's outputs may not be written: one of them unusable, or the picture in the audio's place.
juce::String outputsProblem (const RenderJob& job)
{
    for (const auto& file : { job.output, job.plot, job.json })
        if (const auto problem = outputProblem (job, file); problem.isNotEmpty())
            return problem;
    if (job.plot != juce::File() && job.output != juce::File() && isSameFile (job.plot, job.output))
        return "the picture and the output are the same file: " + job.plot.getFullPathName();
    return {};
}

// The demo programme, or the job's input file; an empty string, or why the file cannot be read.
juce::String loadInput (const RenderJob& job, InputAudio& input)
{
    if (! job.demo)
        return readInputAudio (job.input, input);
    input.audio = makeDemoProgramme (kDemoSampleRate);
    input.sampleRate = kDemoSampleRate;
    input.framesPromised = input.audio.getNumSamples();
    return {};
}

// What the report says about the render beside its measurements: the files' names, the written format, the
// block size and the settings asked for.
void describeRender (RenderReport& report, const RenderOptions& o, const RenderJob& job, const InputAudio& input,
                     const OutputFormat& format, bool writesAudio)
{
    report.framesPromised = input.framesPromised;
    report.inputName = job.inputName;
    report.outputName = writesAudio ? job.outputName : juce::String();
    report.outputFormat = format;
    report.blockSize = o.blockSize;
    if (o.presetIndex >= 0)
        report.settings.emplace_back ("preset", factoryPresetName (o.presetIndex));
    for (const auto& a : o.assignments)
        report.settings.emplace_back (a.id, a.valueText);
}

// Writes the audio, the picture and the JSON the job asks for; an empty string, or why one could not be written.
// Every output is finished under a temporary name before any is moved into place.
juce::String writeOutputs (const RenderJob& job, const RenderReport& report, const juce::AudioBuffer<float>& audio,
                           double sampleRate, const OutputFormat& format)
{
    juce::String error;
    std::vector<std::unique_ptr<StagedFile>> staged;
    const auto stage = [&] (const juce::File& target, const std::function<juce::String (const juce::File&)>& write)
    {
        if (target == juce::File() || error.isNotEmpty())
            return;
        staged.push_back (std::make_unique<StagedFile> (target));
        error = write (staged.back()->temporary());
    };
    stage (job.output, [&] (const juce::File& f) { return writeAudioFile (f, audio, sampleRate, format); });
    stage (job.plot, [&] (const juce::File& f) { return writeRenderPlot (f, report); });
    stage (job.json,
           [&] (const juce::File& f)
           {
               return f.replaceWithText (formatReportJson (report))
                          ? juce::String()
                          : "cannot write the JSON report: " + job.json.getFullPathName();
           });
    if (error.isNotEmpty())
        return error;
    for (auto& file : staged)
        if ((error = file->commit()).isNotEmpty())
            return error;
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
    if ((outcome.error = outputsProblem (job)).isNotEmpty())
        return outcome;
    OutputFormat format;
    if ((outcome.error = chooseOutputFormat (containerForPath (job.output.getFileName()), o.bits, o.dither, format))
            .isNotEmpty())
        return outcome;

    InputAudio input;
    if ((outcome.error = loadInput (job, input)).isNotEmpty())
        return outcome;

    const bool writesAudio = job.output != juce::File();
    if (writesAudio && format.dither == DitherKind::shaped && input.sampleRate < kShapedDitherLowestRate)
    {
        outcome.error = "shaped dither is made for 44.1 kHz and up; this input is at "
                        + juce::String (input.sampleRate, 0) + " Hz (use --dither tpdf)";
        return outcome;
    }

    const double seconds = input.audio.getNumSamples() / input.sampleRate;
    auto result = renderThroughProcessor (processor, input.audio, input.sampleRate, o.blockSize,
                                          progressFor ? progressFor (seconds) : RenderProgress{});
    if (result.interrupted)
    {
        outcome.error = kInterruptedMessage;
        return outcome;
    }
    // The report measures what the file will hold.
    if (writesAudio && ! format.isFloat())
        reduceWordLength (result.output, format.bits, format.dither,
                          LevelMath::settingDbToGain (result.settings.limCeiling));

    auto& report = outcome.report = makeRenderReport (input.audio, result, input.sampleRate);
    if (interruptRequested())
    {
        outcome.error = kInterruptedMessage;
        return outcome;
    }
    describeRender (report, o, job, input, format, writesAudio);
    outcome.error = writeOutputs (job, report, result.output, input.sampleRate, format);
    return outcome;
}
