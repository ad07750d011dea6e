// corvane-snapshot: renders the editor of a fresh processor in the compact and the detail view to PNG files,
// without a window. With --audio the file is played through the processor first (the editor ticks every 41 ms
// of audio), so the meters show real readings.
//
//   corvane-snapshot [--audio FILE | --demo [--seconds S]] [--compact compact.png] [--detail detail.png]
//                    [--preset NAME] [--set id=value ...] [--bypass] [--lang en|ja] [--guide-off] [--hover ID]
#include "DemoProgramme.h"
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "ui/editor/VelmoraCorvaneEditor.h"
#include "ui/kit/ControlGuide.h"
#include "ui/kit/Snapshot.h"

#include <iostream>
#include <limits>

namespace
{

constexpr int blockSize = 512;

void usage()
{
    std::cerr << "usage: corvane-snapshot [--audio FILE | --demo [--seconds S]] [--compact PNG] [--detail PNG]\n"
                 "                        [--preset NAME] [--set id=value ...] [--bypass]\n"
                 "                        [--lang en|ja] [--guide-off] [--hover ID]\n"
                 "  --audio      play a WAV/AIFF/FLAC file through the processor before rendering\n"
                 "  --demo       play the renderer's demo programme instead (first S seconds, default 8)\n"
                 "  --compact    compact view output (default compact.png; - renders no compact view)\n"
                 "  --detail     detail view output (default detail.png; - renders no detail view)\n"
                 "  --preset     load a factory preset by name or number (0-11) before the --set values\n"
                 "  --set        set a parameter in its own unit before playing (repeatable)\n"
                 "  --bypass     play and render with the plug-in bypassed\n"
                 "  --lang       language of the control guide (default en)\n"
                 "  --guide-off  render with the control guide switched off\n"
                 "  --hover ID   show the guide text of a control as if hovered: a parameter id or act:... key\n";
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

// Reads a whole WAV/AIFF/FLAC file; mono feeds both channels.
bool readFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        std::cerr << "corvane-snapshot: cannot read " << file.getFullPathName() << "\n";
        return false;
    }

    const auto length = (int) reader->lengthInSamples;
    audio.setSize (2, length);
    audio.clear();
    reader->read (&audio, 0, length, 0, true, true);
    if (reader->numChannels == 1)
        audio.copyFrom (1, 0, audio, 0, 0, length);
    sampleRate = reader->sampleRate;
    return true;
}

// Plays the audio through the processor in blocks of 512 samples and ticks the editor every 41 ms of audio.
void play (VelmoraCorvaneProcessor& processor, VelmoraCorvaneEditor& editor, const juce::AudioBuffer<float>& audio,
           double sampleRate)
{
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto samplesPerTick = (int) (sampleRate * refreshIntervalMs / 1000.0);
    int sinceTick = 0;

    for (int position = 0; position < audio.getNumSamples(); position += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - position);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, audio, ch, position, n);
        processor.processBlock (buffer, midi);

        sinceTick += n;
        if (sinceTick >= samplesPerTick)
        {
            sinceTick -= samplesPerTick;
            editor.refreshDisplay();
        }
    }

    editor.refreshDisplay();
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
    bool writeCompact = true, writeDetail = true;
    juce::StringArray assignments;
    juce::String preset, hover;
    bool demo = false, bypass = false, japanese = false, guideOff = false;
    double demoSeconds = 8.0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (arg == "--audio" && hasValue)
            audio = cwd.getChildFile (argv[++i]);
        else if ((arg == "--compact" || arg == "--detail") && hasValue)
        {
            const juce::String path (argv[++i]);
            (arg == "--compact" ? writeCompact : writeDetail) = path != "-";
            (arg == "--compact" ? compact : detail) = cwd.getChildFile (path);
        }
        else if (arg == "--demo")
            demo = true;
        else if (arg == "--seconds" && hasValue)
            demoSeconds = juce::jlimit (0.5, 600.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--set" && hasValue)
            assignments.add (argv[++i]);
        else if (arg == "--preset" && hasValue)
            preset = argv[++i];
        else if (arg == "--bypass")
            bypass = true;
        else if (arg == "--lang" && hasValue && juce::StringArray{ "en", "ja" }.contains (argv[i + 1]))
            japanese = juce::String (argv[++i]) == "ja";
        else if (arg == "--guide-off")
            guideOff = true;
        else if (arg == "--hover" && hasValue)
            hover = argv[++i];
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

        if (preset.isNotEmpty())
        {
            const int index =
                preset.containsOnly ("0123456789") ? preset.getIntValue() : findFactoryPreset (preset.toRawUTF8());
            if (index < 0 || index >= kNumFactoryPresets)
            {
                std::cerr << "corvane-snapshot: unknown preset " << preset << "\n";
                return 2;
            }
            // The preset watcher loads the row, as when the preset box is changed.
            setParameter (processor, "preset=" + juce::String (index));
            processor.timerCallback();
        }

        if (bypass)
            assignments.add ("bypass=1");

        if (hover.isNotEmpty() && velui::findGuideEntry (hover) == nullptr)
        {
            std::cerr << "corvane-snapshot: no guide text for " << hover << "\n";
            return 2;
        }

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

        juce::AudioBuffer<float> programme;
        double sampleRate = 48000.0;

        if (demo)
        {
            sampleRate = 48000.0;
            programme = makeDemoProgramme (sampleRate, demoSeconds);
        }
        else if (audio != juce::File() && ! readFile (audio, programme, sampleRate))
        {
            return 1;
        }

        if (programme.getNumSamples() > 0)
            play (processor, editor, programme, sampleRate);

        editor.hintBar.setJapanese (japanese);
        editor.hintBar.setGuideOn (! guideOff);
        if (hover.isNotEmpty())
            editor.showHint (hover);

        if ((writeCompact && ! write (editor, false, compact)) || (writeDetail && ! write (editor, true, detail)))
            status = 1;
    }

    return status;
}
