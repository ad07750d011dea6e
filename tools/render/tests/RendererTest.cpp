/*
 * Runs the built renderer on generated files and checks its exit code, its printed text or JSON,
 * the samples it writes and the files it leaves. Tests on the fixture go through the whole program
 * in a child process; the plain ones call the demo generator, the parameter assignment and the
 * progress bar directly. Where samples are compared one by one, bypass is on, so the output has to
 * equal the input exactly. The noise is seeded, so a failure can be repeated.
 */
#include "DemoProgramme.h"
#include "ParameterAssignment.h"
#include "ProgressBar.h"
#include "RenderTestSupport.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace rendertest;

// Output sample i is held against input sample i over the whole length, so the render must neither
// delay the audio nor lose its end, whatever the block size.
TEST_F (RendererTest, BypassRoundTripReturnsTheInputExactly)
{
    struct Case
    {
        int channels;
        double sampleRate;
        const char* block;
    };
    // Neither 333 nor 512 divides the 40000 samples (120 x 333 = 39960, 78 x 512 = 39936), so the
    // input ends inside a block.
    for (auto c : { Case{ 2, 44100.0, "333" }, Case{ 1, 96000.0, "512" }, Case{ 2, 48000.0, "1" } })
    {
        // A block of one sample means a process call for each sample, so that case gets half the
        // length. The std::string makes this a comparison of text, not of pointers.
        const auto input = noise (c.channels, std::string (c.block) == "1" ? 20000 : 40000, 3);
        const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav");
        writeAudio (in, input, c.sampleRate);
        const auto run =
            runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "bypass=1", "--block", c.block });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        double rate = 0.0;
        const auto output = readAudio (out, rate);
        EXPECT_EQ (rate, c.sampleRate);
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
        // For mono input min (ch, 0) is 0, so both output channels are compared with the single
        // input channel.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (std::min (ch, c.channels - 1), i))
                    << c.channels << " channels, sample " << i;
    }
}

TEST_F (RendererTest, ReadsAiff)
{
    const auto in = folder.getChildFile ("in.aiff"), out = folder.getChildFile ("out.wav");
    // Writing 24 bits rounds the noise, so the comparison below uses the samples read back from
    // the file, not the buffer made here. A 24-bit sample fits a float without loss.
    writeAudio (in, noise (2, 20000, 8), 44100.0, 24);
    double inRate = 0.0, outRate = 0.0;
    const auto input = readAudio (in, inRate); // the reader picks the format from the file
    const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "bypass=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto output = readAudio (out, outRate);
    ASSERT_EQ (output.getNumSamples(), 20000);
    // The two noise channels differ, so a right channel filled from the left one would fail here.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (output.getSample (1, i), input.getSample (1, i)) << i;
}

TEST_F (RendererTest, TwentyFourBitOutputAndJsonReport)
{
    const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav");
    writeAudio (in, noise (2, 20000, 5), 48000.0, 24);
    const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--bits", "24", "--json", "--set",
                                    "limTruePeak=4x", "--set", "compScHpf=1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The run's output holds stdout and stderr together, so a message printed ahead of the report
    // would make the parse fail.
    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isObject()) << run.output;
    // The 224 belongs to this run, a 48 kHz input with limTruePeak at 4x. A change to the
    // processor's latency has to be carried over here.
    EXPECT_EQ ((int) json["latencySamples"], 224);
    EXPECT_TRUE (json["outputMeasurement"].hasProperty ("truePeakDbtp"));
    EXPECT_TRUE (json["clipLamps"].hasProperty ("outR"));
    // A choice is reported by its text, not by its index, which is 2 for 4x.
    EXPECT_EQ (json["settings"]["limTruePeak"].toString(), "4x");
    EXPECT_EQ ((int) json["framesPromised"], 20000);
    EXPECT_EQ (json["warnings"].size(), 0) << "a whole file carries no warning";

    // The file is opened directly because readAudio hands back float samples and drops the bit
    // depth.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
}

TEST_F (RendererTest, BadInputGivesOneLineErrorAndNoOutput)
{
    const auto good = folder.getChildFile ("good.wav"), lowRate = folder.getChildFile ("low-rate.wav");
    writeAudio (good, noise (2, 24000, 1), 48000.0);
    writeAudio (lowRate, noise (2, 16000, 1), 32000.0);
    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all, just text pretending to be a wave file\n");
    const auto empty = folder.getChildFile ("empty.wav"), emptyFlac = folder.getChildFile ("empty.flac");
    writeAudio (empty, juce::AudioBuffer<float> (2, 0), 48000.0);
    // A FLAC stream with its header and no frame, as Debian's flac tool makes it from no input at all.
    const auto flacRun = runCommand ({ "flac", "--silent", "--force", "--force-raw-format", "--endian=little",
                                       "--sign=signed", "--channels=2", "--bps=16", "--sample-rate=48000", "-o",
                                       emptyFlac.getFullPathName(), "/dev/null" });
    ASSERT_EQ (flacRun.exitCode, 0) << flacRun.output;
    // Listed after the last fixture and before the first run with bad arguments, so a file that
    // such a run leaves behind shows as a difference. Hidden names count too.
    const auto fixtures = folderContents();
    const auto out = folder.getChildFile ("out.wav");
    const auto g = good.getFullPathName(), o = out.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };
    // A row about an option keeps the input readable, so that the option is what gets refused.
    // limTruePeak fails in two ways: 8x is not the text of a choice, and 3 is read as an index
    // beyond the last one, 2. The rows with "--bits", "32" need a FLAC or AIFF name, as a WAV can
    // hold 32 bits.
    const std::vector<Case> cases{
        { { folder.getChildFile ("missing.wav").getFullPathName(), o }, "input file not found" },
        { { garbage.getFullPathName(), o }, "unsupported or damaged" },
        { { folder.getFullPathName(), o }, "is a directory" },
        { { empty.getFullPathName(), o }, "input holds no audio" },
        { { emptyFlac.getFullPathName(), o }, "input holds no audio" },
        { { g, o, "--set", "noSuchParameter=1" }, "unknown parameter id" },
        { { g, o, "--set", "compThreshold=loud" }, "is not a number" },
        { { g, o, "--set", "compThreshold=19" }, "outside its range" },
        { { g, o, "--set", "limTruePeak=8x" }, "is not one of" },
        { { g, o, "--set", "limTruePeak=3" }, "outside its range" },
        { { g, o, "--set", "bypass=maybe" }, "not a switch value" },
        { { g, o, "--set", "compThreshold" }, "expects ID=VALUE" },
        { { g, o, "--block", "0" }, "block size" },
        { { g, o, "--block", "-4" }, "block size" },
        { { g, o, "--block", "many" }, "block size" },
        { { g, o, "--bits", "12" }, "--bits must be 16, 24 or 32" },
        { { g, o, "--dither", "noise" }, "--dither must be tpdf, shaped or off" },
        { { g, o, "--dither", "tpdf" }, "--dither applies to 16- and 24-bit output" },
        { { g, o, "--bits", "32", "--dither", "shaped" }, "--dither applies to 16- and 24-bit output" },
        { { g, folder.getChildFile ("out.flac").getFullPathName(), "--bits", "32" }, "FLAC is written with 16 or 24" },
        { { g, folder.getChildFile ("out.aiff").getFullPathName(), "--bits", "32" }, "AIFF is written with 16 or 24" },
        { { lowRate.getFullPathName(), o, "--bits", "16", "--dither", "shaped" },
          "shaped dither is made for 44.1 kHz" },
        { { g, o, "--format", "flac" }, "--format is for --batch" },
        { { g }, "expected an input and an output" },
        { { g, folder.getChildFile ("no/such/folder/out.wav").getFullPathName() }, "output folder does not exist" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_NE (run.exitCode, 0) << c.message;
        EXPECT_TRUE (run.output.contains (c.message)) << c.message << ": " << run.output;
        // trimEnd takes off the break that ends the message; one still found would mean a second
        // line.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE (out.exists()) << c.message;
        EXPECT_EQ (folderContents(), fixtures) << "no temporary left: " << c.message;
    }

    // An OUT that exists already is kept as it was when the render fails.
    out.replaceWithText ("previous");
    EXPECT_NE (runRenderer ({ g, o, "--set", "compRatio=0.5" }).exitCode, 0);
    // Comparing the text, not just the file's presence, shows that OUT was not emptied or
    // rewritten on the way to the error.
    EXPECT_EQ (out.loadFileAsString(), "previous");
}

// A file shorter than the loudness windows renders; the figures it cannot have read "-" and null, the peaks
// are measured as always.
TEST_F (RendererTest, ShortFilesRenderWithoutTheLoudnessTheyCannotHave)
{
    struct Case
    {
        double seconds;
        bool integrated; // long enough for a 400 ms loudness block
    };
    // At 48 kHz the first two are 2400 and 14400 samples, both under the 19200 of a 400 ms block.
    // One second holds such a block but stays under the 3 s a loudness range needs.
    for (const auto& c : { Case{ 0.05, false }, Case{ 0.3, false }, Case{ 1.0, true } })
    {
        const auto in = folder.getChildFile ("sting.wav"), out = folder.getChildFile ("out.wav");
        writeAudio (in, noise (2, (int) (c.seconds * 48000.0), 9), 48000.0);
        const auto what = juce::String (c.seconds) + " s";

        const auto text = runRenderer ({ in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (text.exitCode, 0) << what << ": " << text.output;
        EXPECT_TRUE (out.existsAsFile()) << what;
        // Only the rest of the label's own line is kept, so a dash in another row cannot answer
        // for this one.
        const auto loudnessLine = text.output.fromFirstOccurrenceOf ("integrated loudness", false, false)
                                      .upToFirstOccurrenceOf ("\n", false, false);
        const auto rangeLine = text.output.fromFirstOccurrenceOf ("loudness range", false, false)
                                   .upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_EQ (loudnessLine.contains (" - "), ! c.integrated) << what << ": " << text.output;
        EXPECT_TRUE (rangeLine.contains (" - ")) << "under 3 s there is no loudness range: " << text.output;
        // This looks for a dash at one exact spacing after the label, so it has to follow any
        // change to the printed columns.
        EXPECT_FALSE (text.output.contains ("sample peak                -")) << text.output;

        // The second run writes over the out.wav of the first.
        const auto json =
            juce::JSON::parse (runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--json" }).output);
        ASSERT_TRUE (json.isObject()) << what;
        // juce::JSON turns a null into a void var.
        EXPECT_EQ (json["outputMeasurement"]["integratedLufs"].isVoid(), ! c.integrated) << what;
        EXPECT_TRUE (json["inputMeasurement"]["loudnessRangeLu"].isVoid()) << what;
        EXPECT_TRUE (json["outputMeasurement"]["samplePeakDbfs"].isDouble()) << what;
    }
}

TEST_F (RendererTest, DemoRendersAndReports)
{
    const auto out = folder.getChildFile ("demo.wav");
    // --demo stands in for the input file, so the single path is the output.
    const auto run = runRenderer ({ "--demo", out.getFullPathName(), "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isObject()) << run.output;
    EXPECT_TRUE ((bool) json["clipLamps"]["inL"]) << "the demo has hard-clipped peaks";
    // 48000 x 19 is 912000 samples, so the demo has to last more than 19 s at 48 kHz.
    EXPECT_GT ((int) json["lengthSamples"], 48000 * 19);
    EXPECT_TRUE (out.existsAsFile());
}

TEST (RenderDemoProgramme, IsHotAndClippedInPlaces)
{
    const auto demo = makeDemoProgramme (48000.0, 4.0);
    int atFullScale = 0;
    // Only the first channel is counted here, while getMagnitude below takes the peak over all
    // channels.
    for (int i = 0; i < demo.getNumSamples(); ++i)
        atFullScale += std::abs (demo.getSample (0, i)) >= 1.0f ? 1 : 0;
    EXPECT_EQ (demo.getMagnitude (0, demo.getNumSamples()), 1.0f);
    EXPECT_GT (atFullScale, 10);
    // Under one sample in a hundred may reach full scale: for 4 s at 48 kHz, 192000 samples, that
    // is fewer than 1920.
    EXPECT_LT (atFullScale, demo.getNumSamples() / 100);
}

TEST (RenderParameterAssignment, ValuesInTheParametersOwnUnits)
{
    VelmoraCorvaneProcessor processor;
    auto& p = processor.parameters;
    struct Case
    {
        const char* id;
        const char* value;
        float raw;
    };
    // A choice can be given by its text or its index: "4x" is stored as 2, "below" as 1 and "120
    // Hz" as 3, while "0" is taken as the index 0. Switch words become 0 or 1.
    for (auto c :
         { Case{ "compThreshold", "-20.5", -20.5f }, Case{ "limTruePeak", "4x", 2.0f },
           Case{ "limTruePeak", "0", 0.0f }, Case{ "deqMode", "below", 1.0f }, Case{ "compScHpf", "120 Hz", 3.0f },
           Case{ "bypass", "on", 1.0f }, Case{ "compStereoLink", "50", 50.0f } })
    {
        // applyAssignment returns an error message, so an empty string means the value was taken.
        EXPECT_EQ (applyAssignment (p, { c.id, c.value }), juce::String()) << c.id;
        // The raw value is in the parameter's own unit, not scaled to 0..1, so a link of 50 reads
        // back as 50.
        EXPECT_FLOAT_EQ (p.getRawParameterValue (c.id)->load(), c.raw) << c.id << "=" << c.value;
    }
}

// The bar line moves the cursor with a carriage return alone (a Windows console prints escape codes raw), and
// blanks what is left of a longer line before it.
TEST (RenderProgressBar, RedrawsWithACarriageReturnOnly)
{
    // Carries the width of the last drawn line from call to call; progressBarLine reads it for the
    // padding and then updates it.
    int previous = 0;
    const auto first = progressBarLine (0.42, "12 of 100 files", previous);
    EXPECT_TRUE (first.startsWith ("\r[################") && first.contains ("]  42%  12 of 100 files")) << first;
    // One less than the length, as the leading carriage return takes up no column.
    EXPECT_EQ (previous, first.length() - 1);

    const auto shorter = progressBarLine (0.5, {}, previous);
    EXPECT_EQ (shorter.length(), first.length()) << "spaces cover the longer line: " << shorter;
    EXPECT_TRUE (shorter.endsWith ("   ")) << shorter;

    // A full bar ends its line with a break and sets previous back to 0, so a bar drawn after it
    // has nothing to blank out.
    const auto last = progressBarLine (1.0, "100 of 100 files", previous);
    EXPECT_TRUE (last.endsWith ("100 of 100 files\n")) << last;
    EXPECT_EQ (previous, 0);
    for (const auto& line : { first, shorter, last })
        EXPECT_FALSE (line.containsChar ((juce::juce_wchar) 0x1b)) << "no escape code: " << line;
}
