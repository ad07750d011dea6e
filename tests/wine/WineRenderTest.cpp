// The Windows renderer, run under Wine, against the Linux one: the same demo programme through the same settings
// gives the same samples, and an OUT that reaches the input is refused on Windows' file systems too.
#include "plugin/FactoryPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    Run result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (-1);
    result.exitCode = (int)process.getExitCode();
    return result;
}

// Wine shows the whole Linux file system as drive Z:.
juce::String windowsPath (const juce::File& file) { return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\'); }

Run runLinuxRenderer (juce::StringArray args)
{
    args.insert (0, CORVANE_RENDER_BINARY);
    return run (args);
}

Run runWindowsRenderer (juce::StringArray args)
{
    args.insert (0, CORVANE_WINDOWS_RENDER_BINARY);
    args.insert (0, CORVANE_WINE_RUN);
    return run (args);
}

juce::AudioBuffer<float> readAudio (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&audio, 0, (int)reader->lengthInSamples, 0, true, true);
    }
    return audio;
}

// The report without the line that names the output file, with Windows' line ends made plain.
juce::StringArray reportLines (const juce::String& output)
{
    juce::StringArray all, lines;
    all.addLines (output.removeCharacters ("\r"));
    for (const auto& line : all)
        if (! line.startsWith ("output "))
            lines.add (line);
    return lines;
}

struct Folder : ::testing::Test
{
    juce::TemporaryFile name;
    juce::File folder = name.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

// "" for the defaults, else a factory preset's name.
struct RenderMatch : Folder, ::testing::WithParamInterface<juce::String>
{
};

std::vector<juce::String> defaultsAndPresets()
{
    std::vector<juce::String> all{""};
    for (int i = 0; i < kNumFactoryPresets; ++i)
        all.push_back (factoryPresetName (i));
    return all;
}
} // namespace

TEST_P (RenderMatch, DemoProgrammeMatchesTheLinuxRenderSampleForSample)
{
    juce::StringArray settings;
    if (GetParam().isNotEmpty())
        settings.addArray ({"--preset", GetParam()});

    const auto linuxOut = folder.getChildFile ("linux.wav"), windowsOut = folder.getChildFile ("windows.wav");
    juce::StringArray linuxArgs{"--demo", linuxOut.getFullPathName()};
    juce::StringArray windowsArgs{"--demo", windowsPath (windowsOut)};
    linuxArgs.addArray (settings);
    windowsArgs.addArray (settings);

    const auto linuxRun = runLinuxRenderer (linuxArgs);
    ASSERT_EQ (linuxRun.exitCode, 0) << linuxRun.output;
    const auto windowsRun = runWindowsRenderer (windowsArgs);
    ASSERT_EQ (windowsRun.exitCode, 0) << windowsRun.output;

    // The loudness report comes from the Windows build of libebur128 there.
    EXPECT_EQ (reportLines (windowsRun.output), reportLines (linuxRun.output)) << windowsRun.output;

    const auto expected = readAudio (linuxOut), actual = readAudio (windowsOut);
    ASSERT_GT (expected.getNumSamples(), 0);
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    float largest = 0.0f;
    int differing = 0;
    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const float d = std::abs (actual.getSample (ch, i) - expected.getSample (ch, i));
            differing += d != 0.0f ? 1 : 0;
            largest = std::max (largest, d);
        }

    const auto largestDb = largest > 0.0f ? juce::String (20.0 * std::log10 ((double)largest), 1) + " dBFS" : "none";
    std::cout << "[ windows ] " << (GetParam().isEmpty() ? "defaults" : GetParam()) << ": " << differing
              << " samples differ, largest difference " << largestDb << std::endl;
    // Last-bit differences of another C library would stay far below anything audible.
    EXPECT_LT (largest, 1.0e-6f) << "largest difference " << largestDb;
}

INSTANTIATE_TEST_SUITE_P (DefaultsAndPresets, RenderMatch, ::testing::ValuesIn (defaultsAndPresets()),
                          [] (const auto& info)
                          {
                              return info.param.isEmpty() ? std::string ("Defaults")
                                                          : info.param.retainCharacters (
                                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
                                                                .toStdString();
                          });

using WindowsRenderer = Folder;

// The plot goes through the Windows build of libpng: the picture reads back whole, at the Linux plot's size.
TEST_F (WindowsRenderer, PlotIsAReadablePng)
{
    const auto linuxPlot = folder.getChildFile ("linux.png"), windowsPlot = folder.getChildFile ("windows.png");
    ASSERT_EQ (runLinuxRenderer ({"--demo", folder.getChildFile ("linux.wav").getFullPathName(), "--plot",
                                  linuxPlot.getFullPathName()})
                   .exitCode,
               0);
    const auto run = runWindowsRenderer ({"--demo", windowsPath (folder.getChildFile ("windows.wav")), "--plot",
                                          windowsPath (windowsPlot)});
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto expected = juce::ImageFileFormat::loadFrom (linuxPlot);
    const auto actual = juce::ImageFileFormat::loadFrom (windowsPlot);
    ASSERT_TRUE (expected.isValid());
    ASSERT_TRUE (actual.isValid()) << "the Windows plot does not decode";
    EXPECT_EQ (actual.getBounds(), expected.getBounds());
}

using WindowsInputSafety = Folder;

// Every way a Windows user can name the input again: another letter case, a detour through the folder, a hard
// link and a symbolic link. The Windows renderer refuses each as OUT before it reads or writes anything.
TEST_F (WindowsInputSafety, RefusesAnyPathThatReachesTheInput)
{
    const auto in = folder.getChildFile ("song.wav");
    ASSERT_EQ (runLinuxRenderer ({"--demo", in.getFullPathName()}).exitCode, 0);
    juce::MemoryBlock original;
    ASSERT_TRUE (in.loadFileAsData (original));
    const auto link = folder.getChildFile ("link.wav"), hardLink = folder.getChildFile ("hard.wav");
    ASSERT_EQ (symlink (in.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::link (in.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    const auto before = folder.findChildFiles (juce::File::findFiles, false).size();

    const auto inPath = windowsPath (in);
    const juce::String sameFile[] = {inPath, windowsPath (folder) + "\\SONG.WAV",
                                     windowsPath (folder) + "\\.\\song.wav",
                                     windowsPath (folder) + "\\..\\" + folder.getFileName() + "\\Song.wav",
                                     windowsPath (hardLink), windowsPath (link)};
    for (const auto& out : sameFile)
    {
        const auto result = runWindowsRenderer ({inPath, out, "--set", "compThreshold=-20"});
        EXPECT_EQ (result.exitCode, 1) << out;
        EXPECT_TRUE (result.output.contains ("is the input file itself")) << out << ": " << result.output;
        juce::MemoryBlock now;
        ASSERT_TRUE (in.loadFileAsData (now));
        EXPECT_TRUE (now == original) << "the input changed through " << out;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), before) << out;
    }

    // A different file in the same folder is rendered.
    const auto other = windowsPath (folder) + "\\other.wav";
    const auto result = runWindowsRenderer ({inPath, other, "--set", "compThreshold=-20"});
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (folder.getChildFile ("other.wav").existsAsFile());
}
