/*
 * Runs the renderer on inputs it must treat with care and checks its exit code, its messages and
 * the files on disk. One test points the output at the input through several paths and links, and
 * compares the input's bytes and the folder's contents before and after each run. The other
 * shortens valid audio files behind their headers' backs, then checks the samples, the text
 * warning and the JSON report against the frames that are left.
 */
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using namespace rendertest;

// An OUT that reaches the input in any way is refused before anything is read or written.
TEST_F (RendererTest, RefusesToWriteOverTheInput)
{
    const auto in = folder.getChildFile ("song.wav");
    writeAudio (in, noise (2, 24000, 4), 48000.0);
    juce::MemoryBlock original;
    ASSERT_TRUE (in.loadFileAsData (original));

    InputLinks links;
    ASSERT_NO_FATAL_FAILURE (linkInput (in, links));
    // Taken after the links are made, so they count as part of the folder and a later difference
    // means that a run added or removed something.
    const auto fixtures = folderContents();

    // The dotted paths come down to the same file once normalised, and the symbolic link once
    // followed. The hard link is a path of its own to the same data, so comparing resolved paths
    // would miss it.
    const juce::String sameFile[] = { in.getFullPathName(), folder.getFullPathName() + "/./song.wav",
                                      folder.getFullPathName() + "/../" + folder.getFileName() + "/song.wav",
                                      links.symbolic.getFullPathName(), links.hard.getFullPathName() };
    for (const auto& out : sameFile)
    {
        // Both ways round: the link as OUT, and the link as IN with the real file as OUT.
        for (const auto& [source, target] :
             { std::pair{ in.getFullPathName(), out }, std::pair{ out, in.getFullPathName() } })
        {
            const auto run = runRenderer ({ source, target, "--set", "compThreshold=-20" });
            EXPECT_EQ (run.exitCode, 1) << source << " -> " << target;
            EXPECT_TRUE (run.output.contains ("is the input file itself")) << run.output;
            // trimEnd drops the closing newline, so a newline found after that means a second line
            // of output.
            EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
            juce::MemoryBlock now;
            ASSERT_TRUE (in.loadFileAsData (now));
            EXPECT_TRUE (now == original) << "the input changed: " << source << " -> " << target;
            EXPECT_EQ (folderContents(), fixtures) << "nothing written: " << source << " -> " << target;
        }
    }
}

// A file cut short (its data chunk shorter than its header says) gives only the frames it holds, and says so.
TEST_F (RendererTest, TruncatedInputRendersOnlyTheFramesItHolds)
{
    struct Case
    {
        const char* name;
        int channels, bits;
    };
    for (const auto c : { Case{ "cut.wav", 2, 32 }, Case{ "cut24.wav", 1, 24 }, Case{ "cut.aiff", 2, 16 } })
    {
        // For stereo at 32 bits the cut is 18000 * 2 * 32 / 8 - 1 = 143999 bytes, which leaves
        // 30000 whole frames and one byte of the next. That stray byte must not count as a frame.
        constexpr int kPromised = 48000, kHeld = 30000;
        const auto in = folder.getChildFile (c.name), out = folder.getChildFile ("out.wav");
        const auto audio = noise (c.channels, kPromised, 6);
        writeAudio (in, audio, 48000.0, c.bits);

        // Cut inside a frame.
        cutTail (in, (size_t) ((kPromised - kHeld) * c.channels * c.bits / 8 - 1));
        double rate = 0.0;
        // An ordinary reader goes by the header, so its length alone does not reveal the cut.
        ASSERT_EQ (readAudio (in, rate).getNumSamples(), kPromised) << "the header still promises the whole length";

        const auto text = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "bypass=1" });
        ASSERT_EQ (text.exitCode, 0) << text.output;
        EXPECT_TRUE (
            text.output.contains ("warning               input is truncated: its header promises 48000 frames, "
                                  "the file holds 30000; only those were rendered"))
            << c.name << ": " << text.output;

        // Bypass gives back exactly the frames the file holds, never a padded tail.
        const auto output = readAudio (out, rate);
        ASSERT_EQ (output.getNumSamples(), kHeld) << c.name;
        // Two steps of the word length: 1/16384 at 16 bits, where a step is 1/32768. The 32-bit
        // case must match exactly.
        const float tolerance = c.bits == 32 ? 0.0f : 1.0f / (1 << (c.bits - 2));
        // Output channel 1 is compared with the input's last channel, so a mono input must come
        // out on the right channel too.
        for (int i = 0; i < kHeld; i += 7)
            ASSERT_NEAR (output.getSample (1, i), audio.getSample (c.channels - 1, i), tolerance) << c.name << " " << i;

        const auto json = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--json" });
        ASSERT_EQ (json.exitCode, 0) << json.output;
        const auto stderrLine = json.output.upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (stderrLine.startsWith ("corvane-render: warning: input is truncated")) << json.output;
        // The warning comes ahead of the JSON in the captured output, so parsing starts after the
        // first newline.
        const auto report = juce::JSON::parse (json.output.fromFirstOccurrenceOf ("\n", false, false));
        ASSERT_TRUE (report.isObject()) << json.output;
        EXPECT_EQ ((int) report["lengthSamples"], kHeld);
        EXPECT_EQ ((int) report["framesPromised"], kPromised);
        ASSERT_EQ (report["warnings"].size(), 1);
        EXPECT_TRUE (report["warnings"][0].toString().contains ("30000"));
    }
}
