// The Windows renderer, run under Wine, against the Linux one: the same demo programme through the same
// settings gives the same samples (dithered and FLAC output too), an OUT that reaches the input is refused on
// Windows' file systems too, and Ctrl-C leaves the output folder as it was.
#include "RenderTestSupport.h"
#include "plugin/FactoryPresets.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <sys/wait.h>

using namespace rendertest;

namespace
{
// Wine shows the whole Linux file system as drive Z:.
juce::String windowsPath (const juce::File& file)
{
    return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\');
}

Run runWindowsRenderer (const juce::StringArray& args)
{
    juce::StringArray command{ CORVANE_WINE_RUN, CORVANE_WINDOWS_RENDER_BINARY };
    command.addArray (args);
    return runCommand (command);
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

// "" for the defaults, else a factory preset's name.
struct RenderMatch : RendererTest, ::testing::WithParamInterface<juce::String>
{
};

std::vector<juce::String> defaultsAndPresets()
{
    std::vector<juce::String> all{ "" };
    for (int i = 0; i < kNumFactoryPresets; ++i)
        all.push_back (factoryPresetName (i));
    return all;
}

// The Linux process in which Wine runs the Windows program `program` with `argument` among its arguments.
int windowsProgramProcess (const juce::String& program, const juce::String& argument)
{
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! entry.getFileName().containsOnly ("0123456789"))
            continue;
        // The arguments, each ended by a NUL; the file's size reads 0, so it is read to its end.
        std::ifstream cmdline ((entry.getFullPathName() + "/cmdline").toStdString(), std::ios::binary);
        juce::StringArray args;
        for (std::string arg; std::getline (cmdline, arg, '\0');)
            args.add (juce::String::fromUTF8 (arg.c_str()));
        if (args.isEmpty())
            continue;
        if (args[0].endsWith (program) && args.contains (argument))
            return entry.getFileName().getIntValue();
    }
    return 0;
}
} // namespace

TEST_P (RenderMatch, DemoProgrammeMatchesTheLinuxRenderSampleForSample)
{
    juce::StringArray settings;
    if (GetParam().isNotEmpty())
        settings.addArray ({ "--preset", GetParam() });

    const auto linuxOut = folder.getChildFile ("linux.wav"), windowsOut = folder.getChildFile ("windows.wav");
    juce::StringArray linuxArgs{ "--demo", linuxOut.getFullPathName() };
    juce::StringArray windowsArgs{ "--demo", windowsPath (windowsOut) };
    linuxArgs.addArray (settings);
    windowsArgs.addArray (settings);

    const auto linuxRun = runRenderer (linuxArgs);
    ASSERT_EQ (linuxRun.exitCode, 0) << linuxRun.output;
    const auto windowsRun = runWindowsRenderer (windowsArgs);
    ASSERT_EQ (windowsRun.exitCode, 0) << windowsRun.output;

    // The loudness report comes from the Windows build of libebur128 there.
    EXPECT_EQ (reportLines (windowsRun.output), reportLines (linuxRun.output)) << windowsRun.output;

    double rate = 0.0;
    const auto expected = readAudio (linuxOut, rate), actual = readAudio (windowsOut, rate);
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

    const auto largestDb = largest > 0.0f ? juce::String (20.0 * std::log10 ((double) largest), 1) + " dBFS" : "none";
    std::cout << "[ windows ] " << (GetParam().isEmpty() ? "defaults" : GetParam()) << ": " << differing
              << " samples differ, largest difference " << largestDb << std::endl;
    // Sample for sample the same, as the README promises.
    EXPECT_EQ (differing, 0) << "largest difference " << largestDb;
}

INSTANTIATE_TEST_SUITE_P (
    DefaultsAndPresets, RenderMatch, ::testing::ValuesIn (defaultsAndPresets()),
    [] (const auto& info)
    {
        return info.param.isEmpty()
                   ? std::string ("Defaults")
                   : info.param.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").toStdString();
    });

using WindowsRenderer = RendererTest;

// The plot goes through the Windows build of libpng: the picture reads back whole, at the Linux plot's size.
TEST_F (WindowsRenderer, PlotIsAReadablePng)
{
    const auto linuxPlot = folder.getChildFile ("linux.png"), windowsPlot = folder.getChildFile ("windows.png");
    ASSERT_EQ (runRenderer ({ "--demo", folder.getChildFile ("linux.wav").getFullPathName(), "--plot",
                              linuxPlot.getFullPathName() })
                   .exitCode,
               0);
    const auto run = runWindowsRenderer (
        { "--demo", windowsPath (folder.getChildFile ("windows.wav")), "--plot", windowsPath (windowsPlot) });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto expected = juce::ImageFileFormat::loadFrom (linuxPlot);
    const auto actual = juce::ImageFileFormat::loadFrom (windowsPlot);
    ASSERT_TRUE (expected.isValid());
    ASSERT_TRUE (actual.isValid()) << "the Windows plot does not decode";
    EXPECT_EQ (actual.getBounds(), expected.getBounds());
}

// Integer output with each dither, and FLAC in and out: the Windows renderer writes the very samples the Linux
// one does (the dither's noise is the same on both), and its FLAC decodes, by Debian's flac tool, to them.
TEST_F (WindowsRenderer, DitheredAndFlacOutputMatchTheLinuxRender)
{
    const auto wav = folder.getChildFile ("mix.wav"), flac = folder.getChildFile ("mix.flac");
    writeAudio (wav, noise (2, 3 * 44100, 71), 44100.0, 24);
    ASSERT_NO_FATAL_FAILURE (encodeFlac (wav, flac));

    struct Case
    {
        const char* extension;
        juce::StringArray options;
    };
    for (const auto& c :
         { Case{ ".wav", { "--bits", "16" } }, Case{ ".flac", { "--bits", "16", "--dither", "shaped" } },
           Case{ ".flac", {} }, Case{ ".aiff", { "--dither", "off" } } })
    {
        const auto what = juce::String (c.extension) + " " + c.options.joinIntoString (" ");
        const auto linuxOut = folder.getChildFile (juce::String ("linux") + c.extension),
                   windowsOut = folder.getChildFile (juce::String ("windows") + c.extension);
        juce::StringArray linuxArgs{ flac.getFullPathName(), linuxOut.getFullPathName(), "--preset", "Loud Master" };
        juce::StringArray windowsArgs{ windowsPath (flac), windowsPath (windowsOut), "--preset", "Loud Master" };
        linuxArgs.addArray (c.options);
        windowsArgs.addArray (c.options);
        const auto linuxRun = runRenderer (linuxArgs);
        ASSERT_EQ (linuxRun.exitCode, 0) << linuxRun.output;
        const auto windowsRun = runWindowsRenderer (windowsArgs);
        ASSERT_EQ (windowsRun.exitCode, 0) << windowsRun.output;
        // The report but for the lines that name the files.
        auto windowsReport = reportLines (windowsRun.output), linuxReport = reportLines (linuxRun.output);
        windowsReport.removeRange (0, 1);
        linuxReport.removeRange (0, 1);
        EXPECT_EQ (windowsReport.joinIntoString ("\n"), linuxReport.joinIntoString ("\n")) << what;

        // FLAC is compared by its decoded samples: two encoder builds may choose other predictors for them.
        auto linuxSamples = linuxOut, windowsSamples = windowsOut;
        if (juce::String (c.extension) == ".flac")
        {
            linuxSamples = folder.getChildFile ("linux-decoded.wav");
            windowsSamples = folder.getChildFile ("windows-decoded.wav");
            ASSERT_NO_FATAL_FAILURE (decodeFlac (linuxOut, linuxSamples));
            ASSERT_NO_FATAL_FAILURE (decodeFlac (windowsOut, windowsSamples));
        }
        double rate = 0.0;
        const auto expected = readAudio (linuxSamples, rate), actual = readAudio (windowsSamples, rate);
        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what;
        ASSERT_EQ (actual.getNumSamples(), 3 * 44100) << what;
        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                differing += actual.getSample (ch, i) != expected.getSample (ch, i) ? 1 : 0;
        EXPECT_EQ (differing, 0) << what << ": samples that differ";
    }
}

// Ctrl-C in a Windows console (Wine hands the program SIGINT as the console's Ctrl-C): the render stops, the
// master that was there stays as it was, nothing else is left, and the exit code is 130.
TEST_F (WindowsRenderer, CtrlCLeavesTheFolderAsItWas)
{
    const auto in = folder.getChildFile ("long.wav"), out = folder.getChildFile ("out"),
               master = out.getChildFile ("master.wav");
    writeAudio (in, noise (2, 48000 * 120, 72), 48000.0, 16);
    ASSERT_TRUE (out.createDirectory());
    ASSERT_TRUE (master.replaceWithText ("the master from before"));

    const auto target = windowsPath (master);
    BackgroundProcess render (
        { CORVANE_WINE_RUN, CORVANE_WINDOWS_RENDER_BINARY, windowsPath (in), target, "--block", "1" });
    ASSERT_TRUE (render.started());
    int program = 0;
    ASSERT_TRUE (waitFor (
        [&] { return (program = windowsProgramProcess ("corvane-render.exe", target)) != 0 || ! render.isRunning(); }));
    ASSERT_NE (program, 0) << "the Windows renderer ended before it could be interrupted";
    // Past Wine's start and into the render: two minutes in one-sample blocks take far longer.
    juce::Thread::sleep (3000);
    ASSERT_TRUE (render.isRunning()) << "the render ended before it could be interrupted";
    kill (program, SIGINT);
    const int status = render.wait();

    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 130) << "wait status " << status;
    EXPECT_EQ (namesIn (out).joinIntoString (" "), "master.wav");
    EXPECT_EQ (master.loadFileAsString(), "the master from before");
}

using WindowsInputSafety = RendererTest;

// Every way a Windows user can name the input again: another letter case, a detour through the folder, a hard
// link and a symbolic link. The Windows renderer refuses each as OUT before it reads or writes anything.
TEST_F (WindowsInputSafety, RefusesAnyPathThatReachesTheInput)
{
    const auto in = folder.getChildFile ("song.wav");
    ASSERT_EQ (runRenderer ({ "--demo", in.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock original;
    ASSERT_TRUE (in.loadFileAsData (original));
    InputLinks links;
    ASSERT_NO_FATAL_FAILURE (linkInput (in, links));
    const auto fixtures = folderContents();

    const auto inPath = windowsPath (in);
    const juce::String sameFile[] = { inPath,
                                      windowsPath (folder) + "\\SONG.WAV",
                                      windowsPath (folder) + "\\.\\song.wav",
                                      windowsPath (folder) + "\\..\\" + folder.getFileName() + "\\Song.wav",
                                      windowsPath (links.hard),
                                      windowsPath (links.symbolic) };
    for (const auto& out : sameFile)
    {
        // Both ways round: the other name as OUT, and as IN with the file's own name as OUT.
        for (const auto& [source, target] : { std::pair{ inPath, out }, std::pair{ out, inPath } })
        {
            const auto result = runWindowsRenderer ({ source, target, "--set", "compThreshold=-20" });
            EXPECT_EQ (result.exitCode, 1) << source << " -> " << target;
            EXPECT_TRUE (result.output.contains ("is the input file itself")) << target << ": " << result.output;
            juce::MemoryBlock now;
            ASSERT_TRUE (in.loadFileAsData (now));
            EXPECT_TRUE (now == original) << "the input changed: " << source << " -> " << target;
            EXPECT_EQ (folderContents(), fixtures) << "nothing written: " << source << " -> " << target;
        }
    }

    // A different file in the same folder is rendered.
    const auto other = windowsPath (folder) + "\\other.wav";
    const auto result = runWindowsRenderer ({ inPath, other, "--set", "compThreshold=-20" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (folder.getChildFile ("other.wav").existsAsFile());
}
