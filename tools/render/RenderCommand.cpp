#include "RenderCommand.h"

#include "DemoProgramme.h"
#include "PresetOption.h"
#include "RenderCore.h"
#include "RenderReport.h"
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr double kDemoSampleRate = 48000.0;

int fail (const juce::String& message)
{
    std::cerr << "corvane-render: error: " << message << std::endl;
    return 1;
}

bool parseBlockSize (const juce::String& text, int& blockSize)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789-+") || t.length() > 9)
        return false;
    blockSize = t.getIntValue();
    return true;
}

// Reads the whole file. Returns an empty string on success, otherwise the reason.
juce::String readInput (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    if (! file.exists())
        return "input file not found: " + file.getFullPathName();
    if (file.isDirectory())
        return "input is a directory, not an audio file: " + file.getFullPathName();
    {
        juce::FileInputStream probe (file);
        if (probe.failedToOpen())
            return "cannot open input file: " + file.getFullPathName();
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return "unsupported or damaged audio file (WAV and AIFF are read): " + file.getFullPathName();
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return "input has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported";
    if (reader->sampleRate <= 0.0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return "input has no usable sample rate or is too long: " + file.getFullPathName();

    sampleRate = reader->sampleRate;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true))
        return "could not read the audio data of " + file.getFullPathName();
    return {};
}

// Writes through a temporary file beside OUT and renames it at the end, so OUT is never half-written.
juce::String writeOutput (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    if (file.isDirectory())
        return "output is a directory: " + file.getFullPathName();
    if (! file.getParentDirectory().isDirectory())
        return "output folder does not exist: " + file.getParentDirectory().getFullPathName();

    juce::TemporaryFile temporary (file);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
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
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the finished output into place: " + file.getFullPathName();
    return {};
}

// A bar on stderr, only when a person is watching and the render takes a moment.
RenderProgress makeProgressBar (double seconds)
{
    if (! isatty (fileno (stderr)) || seconds < 5.0)
        return {};
    return [] (double fraction)
    {
        constexpr int kWidth = 40;
        const int filled = (int) (fraction * kWidth);
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (kWidth - filled), ' ') << "] "
                  << (int) (fraction * 100.0) << "%" << (fraction >= 1.0 ? "\n" : "") << std::flush;
    };
}
} // namespace

juce::String renderUsage()
{
    return "usage: corvane-render IN OUT [--preset NAME] [--set ID=VALUE]... [--block N] [--bits 24|32] [--json]\n"
           "       corvane-render --demo [OUT] [--preset NAME] [--set ID=VALUE]... [--block N] [--bits 24|32] [--json]\n"
           "       corvane-render --list-presets\n"
           "Runs the Corvane processor over IN (WAV or AIFF, mono or stereo, any rate) and writes OUT as a\n"
           "stereo WAV (32-bit float, or 24-bit), time-aligned with IN. --set takes a parameter id and a value\n"
           "in the parameter's units (a choice by index or by its text). Prints loudness, peaks, the largest\n"
           "gain reduction of each stage and the clip lamps; --json prints them as one JSON object.\n"
           "--preset chooses a factory preset by name (letter case aside) or index before the --set values\n"
           "apply; --list-presets prints the twelve.\n";
}

bool parseRenderOptions (const juce::StringArray& args, RenderOptions& o, juce::String& error)
{
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto next = [&] (juce::String& value)
        {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        juce::String value;

        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--json")
            o.json = true;
        else if (a == "--list-presets")
            o.listPresets = true;
        else if (a == "--preset")
        {
            if (! next (value))
                return false;
            o.presetIndex = findPresetOption (value);
            if (o.presetIndex < 0)
            {
                error = "unknown preset \"" + value + "\"; the factory presets are:\n" + factoryPresetList().trimEnd();
                return false;
            }
        }
        else if (a == "--set")
        {
            if (! next (value))
                return false;
            ParameterAssignment assignment;
            if (! parseAssignment (value, assignment))
            {
                error = "--set expects ID=VALUE, got \"" + value + "\"";
                return false;
            }
            o.assignments.push_back (assignment);
        }
        else if (a == "--block")
        {
            if (! next (value))
                return false;
            if (! parseBlockSize (value, o.blockSize) || o.blockSize < 1)
            {
                error = "block size must be a whole number of at least 1, got \"" + value + "\"";
                return false;
            }
        }
        else if (a == "--bits")
        {
            if (! next (value))
                return false;
            if (value != "24" && value != "32")
            {
                error = "--bits must be 24 or 32, got \"" + value + "\"";
                return false;
            }
            o.bits = value.getIntValue();
        }
        else if (a.startsWith ("--"))
        {
            error = "unknown option " + a;
            return false;
        }
        else
            positional.add (a);
    }

    if (o.help || o.listPresets)
        return true;
    if (o.demo)
    {
        if (positional.size() > 1)
        {
            error = "--demo takes at most one file, the output";
            return false;
        }
        o.outputPath = positional[0];
        return true;
    }
    if (positional.size() != 2)
    {
        error = "expected an input and an output file (see --help)";
        return false;
    }
    o.inputPath = positional[0];
    o.outputPath = positional[1];
    return true;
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

    VelmoraCorvaneProcessor processor;
    if (o.presetIndex >= 0)
        applyPresetOption (processor, o.presetIndex);
    for (const auto& assignment : o.assignments)
    {
        const auto problem = applyAssignment (processor.parameters, assignment);
        if (problem.isNotEmpty())
            return fail (problem);
    }

    juce::AudioBuffer<float> input;
    double sampleRate = kDemoSampleRate;
    juce::String inputName;
    if (o.demo)
    {
        input = makeDemoProgramme (kDemoSampleRate);
        inputName = "demo programme";
    }
    else
    {
        const juce::File inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.inputPath);
        const auto problem = readInput (inputFile, input, sampleRate);
        if (problem.isNotEmpty())
            return fail (problem);
        inputName = o.inputPath;
    }

    juce::File outputFile;
    if (o.outputPath.isNotEmpty())
    {
        outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.outputPath);
        if (! outputFile.getParentDirectory().isDirectory())
            return fail ("output folder does not exist: " + outputFile.getParentDirectory().getFullPathName());
        if (outputFile.isDirectory())
            return fail ("output is a directory: " + outputFile.getFullPathName());
    }

    const auto result = renderThroughProcessor (processor, input, sampleRate, o.blockSize,
                                                makeProgressBar (input.getNumSamples() / sampleRate));

    if (o.outputPath.isNotEmpty())
    {
        const auto problem = writeOutput (outputFile, result.output, sampleRate, o.bits);
        if (problem.isNotEmpty())
            return fail (problem);
    }

    auto report = makeRenderReport (input, result, sampleRate);
    report.inputName = inputName;
    report.outputName = o.outputPath;
    report.blockSize = o.blockSize;
    if (o.presetIndex >= 0)
        report.settings.emplace_back ("preset", factoryPresetName (o.presetIndex));
    for (const auto& a : o.assignments)
        report.settings.emplace_back (a.id, a.valueText);
    std::cout << (o.json ? formatReportJson (report) : formatReportText (report)) << std::flush;
    return 0;
}
