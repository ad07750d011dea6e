/*
 * Carries out one command line: help, the preset list and batch mode each return early, in that
 * order of precedence, and otherwise a single render is configured, run and reported. The
 * processor is configured before the job starts, so a bad setting ends the run before any
 * rendering. Reports go to stdout, errors and warnings to stderr.
 */
#include "RenderCommand.h"

#include "BatchCommand.h"
#include "Interruption.h"
#include "PresetOption.h"
#include "ProgressBar.h"
#include "RenderJob.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <iostream>

namespace
{
// A bar only when the render takes a moment.
RenderProgress progressForLength (double seconds)
{
    // An empty function stands for no reporting; the render loop tests for it before calling.
    if (! progressBarWanted() || seconds < 5.0)
        return {};
    return [] (double fraction) { drawProgressBar (fraction); };
}

juce::File fileFromArgument (const juce::String& path)
{
    // An empty path must stay an empty File, because getChildFile would turn it into the working
    // directory itself. An absolute path passes through unchanged.
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

int reportFailure (const juce::String& message)
{
    std::cerr << "corvane-render: error: " << message << std::endl;
    return 1;
}

int runRenderCommand (const RenderOptions& o)
{
    if (o.help)
    {
        std::cout << renderUsage();
        return 0;
    }

    if (o.listPresets)
    {
        std::cout << factoryPresetList();
        return 0;
    }

    if (o.batch)
        return runBatchCommand (o);

    VelmoraCorvaneProcessor processor;
    if (const auto problem = configureProcessor (processor, o); problem.isNotEmpty())
        return reportFailure (problem);

    RenderJob job;
    job.demo = o.demo;
    job.input = fileFromArgument (o.inputPath);
    job.inputName = o.demo ? juce::String ("demo programme") : o.inputPath;
    job.output = fileFromArgument (o.outputPath);
    job.outputName = o.outputPath;
    job.plot = fileFromArgument (o.plotPath);

    // The job gets the function that makes the progress callback, since the programme's length is
    // not known here.
    const auto outcome = runRenderJob (processor, o, job, progressForLength);
    // Tested before the outcome, so a stopped job is reported as interrupted and not as a failure.
    // The leading line break leaves a half-drawn progress bar.
    if (interruptRequested())
    {
        std::cerr << "\ncorvane-render: interrupted; nothing was written" << std::endl;
        return 1;
    }
    if (! outcome.ok())
        return reportFailure (outcome.error);

    // With --json the report is for a program; the warning also reaches the person running it.
    if (const auto warning = truncationWarning (outcome.report); warning.isNotEmpty() && o.json)
        std::cerr << "corvane-render: warning: " << warning << std::endl;
    std::cout << (o.json ? formatReportJson (outcome.report) : formatReportText (outcome.report)) << std::flush;
    return 0;
}
