/*
 * Runs the renderer's batch mode from its arguments to its results and checks the exit code, the
 * printed summary and the files left on disk. The first test mixes good, truncated and broken
 * inputs and compares each batch output with a render of that file alone. The second goes through
 * argument lists that must be refused and checks after each that the folders are as they were.
 */
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace rendertest;

namespace
{
// The summary line that names `file`.
juce::String rowOf (const juce::String& output, const juce::String& file)
{
    // The space after the name keeps a longer name with the same beginning from matching. Without
    // a match the result is empty, which fails the callers' checks.
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (file + " "))
            return line;
    return {};
}
} // namespace

// A broken file among good ones gets an error row, the others are rendered into OUTDIR exactly as one at a
// time with the same settings, and nothing else is left there.
TEST_F (RendererTest, BatchRendersTheGoodFilesAndReportsTheBrokenOne)
{
    const auto in = folder.getChildFile ("in"), out = folder.getChildFile ("out");
    ASSERT_TRUE (in.createDirectory());
    writeAudio (in.getChildFile ("a.wav"), noise (2, 48000, 21), 48000.0);
    // A frame here is 8 bytes, two channels of 4, so this removes 12000 of 48000 frames and leaves
    // the 36000 the summary must name.
    cutTail (in.getChildFile ("a.wav"), 8 * 12000); // a quarter of its frames
    writeAudio (in.getChildFile ("b.aiff"), noise (1, 44100, 22), 44100.0, 24);
    // Has the first four letters of a WAV file but no usable header, so it fails on opening and
    // not by its extension.
    in.getChildFile ("c.wav").replaceWithText ("RIFF and nothing after it");

    // Kept apart from the other arguments because the single renders below must get exactly the
    // same ones.
    const juce::StringArray settings{ "--set", "compThreshold=-20", "--preset", "Loud Master" };
    juce::StringArray args{ "--batch", out.getFullPathName(), in.getFullPathName(), "--plot", "--json" };
    args.addArray (settings);
    const auto run = runRenderer (args);
    // One failed file is enough for exit code 1, though the other two were rendered.
    EXPECT_EQ (run.exitCode, 1) << run.output;

    juce::StringArray names;
    for (const auto& f : out.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    // A folder listing has no fixed order. The list compared next has nothing for c, neither a
    // report nor a leftover temporary.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (" "), "a.json a.png a.wav b.json b.png b.wav") << "no stray files";

    EXPECT_TRUE (
        rowOf (run.output, in.getChildFile ("c.wav").getFullPathName()).contains ("error: unsupported or damaged"))
        << run.output;
    EXPECT_TRUE (run.output.contains ("3 files: 2 rendered, 1 failed")) << run.output;

    for (const char* name : { "a", "b" })
    {
        const auto source = in.getChildFile (juce::String (name) + (name[0] == 'a' ? ".wav" : ".aiff"));
        const auto row = rowOf (run.output, source.getFullPathName());
        // Matching the end of the row also proves that b carries no truncation note after its
        // "ok".
        EXPECT_TRUE (row.endsWith (name[0] == 'a' ? "  ok, truncated: 36000 of 48000 frames rendered" : "  ok"))
            << run.output;

        // The row's figures are the JSON report's.
        const auto json = juce::JSON::parse (out.getChildFile (juce::String (name) + ".json"));
        ASSERT_TRUE (json.isObject()) << name;
        EXPECT_EQ (json["settings"]["compThreshold"].toString(), "-20");
        const auto loudness = juce::String ((double) json["outputMeasurement"]["integratedLufs"], 1);
        // The spaces on both sides make the figure match a whole column and not part of a longer
        // number.
        EXPECT_TRUE (row.contains (" " + loudness + " ")) << row << " vs " << loudness;

        // Either worker renders a file as a render of its own would.
        juce::StringArray single{ source.getFullPathName(), folder.getChildFile ("single.wav").getFullPathName() };
        // Written beside the batch's folder, not into it, and used again for the second file.
        single.addArray (settings);
        ASSERT_EQ (runRenderer (single).exitCode, 0);
        juce::MemoryBlock batchBytes, singleBytes;
        ASSERT_TRUE (out.getChildFile (juce::String (name) + ".wav").loadFileAsData (batchBytes));
        ASSERT_TRUE (folder.getChildFile ("single.wav").loadFileAsData (singleBytes));
        // Equal bytes mean the header and every sample agree, so the render may not depend on what
        // else the batch was doing.
        EXPECT_TRUE (batchBytes == singleBytes) << name;
    }
}

// A batch that could write over an input, or over its own outputs, or that has nothing to render, is
// refused before anything is written.
TEST_F (RendererTest, BatchRefusesBeforeWriting)
{
    const auto in = folder.getChildFile ("in"), other = folder.getChildFile ("other"),
               empty = folder.getChildFile ("empty");
    for (const auto& f : { in, other, empty })
        ASSERT_TRUE (f.createDirectory());
    writeAudio (in.getChildFile ("a.wav"), noise (2, 24000, 31), 48000.0);
    // Shares its base name with in/a.wav, and as outputs are WAV files both would become a.wav in
    // one folder.
    writeAudio (other.getChildFile ("a.aiff"), noise (2, 24000, 32), 48000.0, 24);
    const auto link = folder.getChildFile ("link");
    // The link's path differs from that of the input's folder though both are the same place, so
    // comparing path texts would miss this clash.
    ASSERT_EQ (symlink (in.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // Taken once the fixtures are complete and before the first run; anything a refused batch
    // creates, even an empty output folder, shows up against it.
    const auto fixtures = folderContents();
    const auto a = in.getChildFile ("a.wav").getFullPathName(), out = folder.getChildFile ("out").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };
    // Clashes and empty folders found among the files exit with 1, a command line that is wrong in
    // itself with 2. In the third case the input is found by searching the folder that is also the
    // output, and in the fifth a.wav comes both by name and through its folder.
    const std::vector<Case> cases{
        { { "--batch", in.getFullPathName(), a }, 1, "holds the input a.wav" },
        { { "--batch", link.getFullPathName(), a }, 1, "holds the input a.wav" },
        { { "--batch", in.getFullPathName(), in.getFullPathName() }, 1, "holds the input a.wav" },
        { { "--batch", out, a, other.getChildFile ("a.aiff").getFullPathName() }, 1, "would both be written as a.wav" },
        { { "--batch", out, a, in.getFullPathName() }, 1, "is given twice" },
        { { "--batch", out, empty.getFullPathName() }, 1, "no audio files in the folder" },
        { { "--batch", out }, 2, "at least one input" },
        { { "--batch", out, "--demo", a }, 2, "cannot be combined" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE (run.output.contains (c.message)) << c.message << ": " << run.output;
        // Checked after every case, so a stray file is blamed on the arguments that left it.
        EXPECT_EQ (folderContents(), fixtures) << c.message;
        // The first three cases name this folder as the output, directly or through the link, and
        // it must still hold a.wav alone.
        EXPECT_EQ (in.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1) << c.message;
    }
}
