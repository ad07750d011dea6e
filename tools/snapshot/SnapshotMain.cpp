// corvane-snapshot: renders the editor of a fresh processor in the compact and the detail view to PNG files,
// without a window. With --audio the file is played through the processor first (the editor ticks every 41 ms
// of audio), so the meters show real readings.
//
//   corvane-snapshot [--audio FILE] [--compact compact.png] [--detail detail.png] [--set id=value ...]
#include "plugin/VelmoraCorvaneProcessor.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "ui/editor/VelmoraCorvaneEditor.h"
#include "ui/kit/Snapshot.h"

#include <iostream>

namespace
{

constexpr int blockSize = 512;

void usage()
{
    std::cerr << "usage: corvane-snapshot [--audio FILE] [--compact PNG] [--detail PNG] [--set id=value ...]\n"
                 "  --audio    play a WAV/AIFF/FLAC file through the processor before rendering\n"
                 "  --compact  compact view output (default compact.png)\n"
                 "  --detail   detail view output (default detail.png)\n"
                 "  --set      set a parameter in its own unit before playing (repeatable)\n";
}

bool setParameter (VelmoraCorvaneProcessor& processor, const juce::String& assignment)
{
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    auto* parameter = processor.parameters.getParameter (id);

    if (parameter == nullptr || ! assignment.contains ("="))
        return false;

    const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim().getFloatValue();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}

// Plays the file in blocks of 512 samples (mono files feed both channels) and ticks the editor every 41 ms.
bool play (VelmoraCorvaneProcessor& processor, VelmoraCorvaneEditor& editor, const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        std::cerr << "corvane-snapshot: cannot read " << file.getFullPathName() << "\n";
        return false;
    }

    const auto sampleRate = reader->sampleRate;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto samplesPerTick = (juce::int64) (sampleRate * refreshIntervalMs / 1000.0);
    juce::int64 sinceTick = 0;

    for (juce::int64 position = 0; position < reader->lengthInSamples; position += blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, reader->lengthInSamples - position);
        buffer.clear();
        reader->read (&buffer, 0, n, position, true, true);
        if (reader->numChannels == 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);
        processor.processBlock (buffer, midi);

        sinceTick += blockSize;
        if (sinceTick >= samplesPerTick)
        {
            sinceTick -= samplesPerTick;
            editor.refreshDisplay();
        }
    }

    editor.refreshDisplay();
    return true;
}

bool write (VelmoraCorvaneEditor& editor, bool detail, const juce::File& file)
{
    editor.setDetailView (detail);
    const bool ok = velui::writeSnapshotPng (editor, editor.getWidth(), editor.getHeight(), file);
    std::cout << (ok ? "wrote " : "cannot write ") << file.getFullPathName() << " (" << editor.getWidth() << " x "
              << editor.getHeight() << ")\n";
    return ok;
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::File audio, compact = cwd.getChildFile ("compact.png"), detail = cwd.getChildFile ("detail.png");
    juce::StringArray assignments;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (arg == "--audio" && hasValue)
            audio = cwd.getChildFile (argv[++i]);
        else if (arg == "--compact" && hasValue)
            compact = cwd.getChildFile (argv[++i]);
        else if (arg == "--detail" && hasValue)
            detail = cwd.getChildFile (argv[++i]);
        else if (arg == "--set" && hasValue)
            assignments.add (argv[++i]);
        else
        {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    int status = 0;
    {
        VelmoraCorvaneProcessor processor;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);

        for (const auto& a : assignments)
        {
            if (! setParameter (processor, a))
            {
                std::cerr << "corvane-snapshot: unknown parameter assignment " << a << "\n";
                return 2;
            }
        }

        // The preset watcher sees the assignments before the audio does.
        processor.timerCallback();

        VelmoraCorvaneEditor editor (processor);

        if (audio != juce::File() && ! play (processor, editor, audio))
            status = 1;
        else if (! write (editor, false, compact) || ! write (editor, true, detail))
            status = 1;
    }

    return status;
}
