// corvane-snapshot: renders the editor of a fresh processor in the compact and the detail view to PNG files,
// without a window. With --audio or --demo the audio is played through the processor first (the editor ticks
// every 41 ms of audio), so the meters show real readings.
//
//   corvane-snapshot [--audio FILE | --demo [--seconds S]] [--compact compact.png] [--detail detail.png]
//                    [--preset NAME] [--set id=value ...] [--bypass] [--lang en|ja] [--guide-off] [--hover ID]
//                    [--scale S] [--frame WxH]
#include "DemoProgramme.h"
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include "ui/editor/VelmoraCorvaneEditor.h"
#include "ui/kit/ControlGuide.h"
#include "ui/kit/Snapshot.h"

#include <iostream>
#include <limits>
#include <optional>

namespace
{

constexpr int blockSize = 512;

void usage()
{
    std::cerr << "usage: corvane-snapshot [--audio FILE | --demo [--seconds S]] [--compact PNG] [--detail PNG]\n"
                 "                        [--preset NAME] [--set id=value ...] [--bypass]\n"
                 "                        [--lang en|ja] [--guide-off] [--hover ID] [--scale S] [--frame WxH]\n"
                 "  --audio      play a WAV/AIFF/FLAC file through the processor before rendering\n"
                 "  --demo       play the renderer's demo programme instead (first S seconds, default 8)\n"
                 "  --compact    compact view output (default compact.png; - renders no compact view)\n"
                 "  --detail     detail view output (default detail.png; - renders no detail view)\n"
                 "  --preset     load a factory preset by name or number (0-11) before the --set values\n"
                 "  --set        set a parameter in its own unit before playing (repeatable)\n"
                 "  --bypass     play and render with the plug-in bypassed\n"
                 "  --lang       language of the control guide (default en)\n"
                 "  --guide-off  render with the control guide switched off\n"
                 "  --hover ID   show the guide text of a control as if hovered: a parameter id or act:... key\n"
                 "  --scale S    the editor's size, 0.6 to 2 (default 1: 100 %)\n"
                 "  --frame WxH  draw a W x H screen's outline over the picture, to compare its size with\n";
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

struct SnapshotOptions
{
    juce::File audio, compact, detail;
    bool writeCompact = true, writeDetail = true;
    juce::StringArray assignments;
    juce::String preset, hover;
    bool demo = false, bypass = false, japanese = false, guideOff = false;
    double demoSeconds = 8.0;
    // The editor's size, and a screen's outline drawn around the picture to compare it with (0 x 0: none).
    float scale = 1.0f;
    int frameWidth = 0, frameHeight = 0;
};

// The picture on a canvas as large as the screen's outline, the outline drawn over it.
bool writeInFrame (VelmoraCorvaneEditor& editor, int frameWidth, int frameHeight, const juce::File& file)
{
    const auto picture = velui::renderSnapshot (editor, editor.getWidth(), editor.getHeight());
    juce::Image canvas (juce::Image::ARGB, juce::jmax (frameWidth, picture.getWidth()) + 2,
                        juce::jmax (frameHeight, picture.getHeight()) + 2, true);
    {
        juce::Graphics g (canvas);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (picture, 1, 1);
        g.setColour (juce::Colours::red);
        g.drawRect (0, 0, frameWidth + 2, frameHeight + 2, 2);
        g.setFont (16.0f);
        g.drawText (juce::String (frameWidth) + " x " + juce::String (frameHeight), frameWidth - 150, frameHeight - 28,
                    140, 22, juce::Justification::centredRight);
    }
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (canvas, out);
}

bool write (VelmoraCorvaneEditor& editor, bool detail, const juce::File& file, const SnapshotOptions& o)
{
    editor.setDetailView (detail);
    const bool ok = o.frameWidth > 0 && o.frameHeight > 0
                        ? writeInFrame (editor, o.frameWidth, o.frameHeight, file)
                        : velui::writeSnapshotPng (editor, editor.getWidth(), editor.getHeight(), file);
    std::cout << (ok ? "wrote " : "cannot write ") << file.getFullPathName() << " (" << editor.getWidth() << " x "
              << editor.getHeight() << ")\n";
    return ok;
}

// Everything the command line asked for.

// Reads argv into the options; an argument it does not know prints the usage and gives the exit status (0 for
// --help), else none.
std::optional<int> parseArguments (int argc, char** argv, SnapshotOptions& o)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    o.compact = cwd.getChildFile ("compact.png");
    o.detail = cwd.getChildFile ("detail.png");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;

        if (arg == "--audio" && hasValue)
            o.audio = cwd.getChildFile (argv[++i]);
        else if ((arg == "--compact" || arg == "--detail") && hasValue)
        {
            const juce::String path (argv[++i]);
            (arg == "--compact" ? o.writeCompact : o.writeDetail) = path != "-";
            (arg == "--compact" ? o.compact : o.detail) = cwd.getChildFile (path);
        }
        else if (arg == "--demo")
            o.demo = true;
        else if (arg == "--seconds" && hasValue)
            o.demoSeconds = juce::jlimit (0.5, 600.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--set" && hasValue)
            o.assignments.add (argv[++i]);
        else if (arg == "--preset" && hasValue)
            o.preset = argv[++i];
        else if (arg == "--bypass")
            o.bypass = true;
        else if (arg == "--lang" && hasValue && juce::StringArray{ "en", "ja" }.contains (argv[i + 1]))
            o.japanese = juce::String (argv[++i]) == "ja";
        else if (arg == "--scale" && hasValue && juce::String (argv[i + 1]).getFloatValue() > 0.0f)
            o.scale = juce::String (argv[++i]).getFloatValue();
        else if (arg == "--frame" && hasValue && juce::String (argv[i + 1]).containsChar ('x'))
        {
            const juce::String frame (argv[++i]);
            o.frameWidth = frame.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            o.frameHeight = frame.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        }
        else if (arg == "--guide-off")
            o.guideOff = true;
        else if (arg == "--hover" && hasValue)
            o.hover = argv[++i];
        else
        {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    return std::nullopt;
}

// Loads the preset, then sets the parameters the options name; false, with a message, for a preset, guide
// text or assignment that does not exist.
bool applySettings (VelmoraCorvaneProcessor& processor, const SnapshotOptions& o)
{
    auto assignments = o.assignments;
    if (o.preset.isNotEmpty())
    {
        const int index =
            o.preset.containsOnly ("0123456789") ? o.preset.getIntValue() : findFactoryPreset (o.preset.toRawUTF8());
        if (index < 0 || index >= kNumFactoryPresets)
        {
            std::cerr << "corvane-snapshot: unknown preset " << o.preset << "\n";
            return false;
        }
        // The preset watcher loads the row, as when the preset box is changed.
        setParameter (processor, "preset=" + juce::String (index));
        processor.timerCallback();
    }

    if (o.bypass)
        assignments.add ("bypass=1");

    if (o.hover.isNotEmpty() && velui::findGuideEntry (o.hover) == nullptr)
    {
        std::cerr << "corvane-snapshot: no guide text for " << o.hover << "\n";
        return false;
    }

    for (const auto& a : assignments)
    {
        if (! setParameter (processor, a))
        {
            std::cerr << "corvane-snapshot: unknown parameter assignment " << a << "\n";
            return false;
        }
    }

    // The preset watcher sees the assignments before the audio does.
    processor.timerCallback();
    return true;
}

// The audio to play before rendering: the demo programme at 48 kHz, the --audio file at its own rate, or none
// (an empty buffer); false when the file cannot be read.
bool loadProgramme (const SnapshotOptions& o, juce::AudioBuffer<float>& programme, double& sampleRate)
{
    if (o.demo)
    {
        sampleRate = 48000.0;
        programme = makeDemoProgramme (sampleRate, o.demoSeconds);
        return true;
    }
    return o.audio == juce::File() || readFile (o.audio, programme, sampleRate);
}

// Renders the views the options ask for, after the settings and the audio; the exit status.
int snapshot (const SnapshotOptions& o)
{
    VelmoraCorvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    if (! applySettings (processor, o))
        return 2;

    VelmoraCorvaneEditor editor (processor);
    editor.showAtScale (o.scale); // the pictures never take the user's own default size

    juce::AudioBuffer<float> programme;
    double sampleRate = 48000.0;
    if (! loadProgramme (o, programme, sampleRate))
        return 1;
    if (programme.getNumSamples() > 0)
        play (processor, editor, programme, sampleRate);

    editor.hintBar.setJapanese (o.japanese);
    editor.hintBar.setGuideOn (! o.guideOff);
    if (o.hover.isNotEmpty())
        editor.showHint (o.hover);

    if ((o.writeCompact && ! write (editor, false, o.compact, o))
        || (o.writeDetail && ! write (editor, true, o.detail, o)))
        return 1;
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    SnapshotOptions options;
    if (const auto status = parseArguments (argc, argv, options))
        return *status;
    return snapshot (options);
}
