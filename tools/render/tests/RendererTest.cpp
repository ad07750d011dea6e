#include "DemoProgramme.h"
#include "ParameterAssignment.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

Run runRenderer (const juce::StringArray& args)
{
    juce::StringArray command { CORVANE_RENDER_BINARY };
    command.addArray (args);
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr)
        return audio;
    sampleRate = reader->sampleRate;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

juce::AudioBuffer<float> noise (int channels, int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.9f, 0.9f);
    juce::AudioBuffer<float> audio (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, dist (rng));
    return audio;
}

struct RendererTest : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (RendererTest, BypassRoundTripReturnsTheInputExactly)
{
    struct Case { int channels; double sampleRate; const char* block; };
    for (auto c : { Case { 2, 44100.0, "333" }, Case { 1, 96000.0, "512" }, Case { 2, 48000.0, "1" } })
    {
        const auto input = noise (c.channels, std::string (c.block) == "1" ? 3000 : 40000, 3);
        const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav");
        writeWav (in, input, c.sampleRate);
        const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "bypass=1", "--block", c.block });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        double rate = 0.0;
        const auto output = readWav (out, rate);
        EXPECT_EQ (rate, c.sampleRate);
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (std::min (ch, c.channels - 1), i))
                    << c.channels << " channels, sample " << i;
    }
}

TEST_F (RendererTest, ReadsAiff)
{
    const auto in = folder.getChildFile ("in.aiff"), out = folder.getChildFile ("out.wav");
    {
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            aiff.createWriterFor (new juce::FileOutputStream (in), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (noise (2, 10000, 8), 0, 10000);
    }
    double inRate = 0.0, outRate = 0.0;
    const auto input = readWav (in, inRate); // the reader picks the format from the file
    const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "bypass=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto output = readWav (out, outRate);
    ASSERT_EQ (output.getNumSamples(), 10000);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (output.getSample (1, i), input.getSample (1, i)) << i;
}

TEST_F (RendererTest, TwentyFourBitOutputAndJsonReport)
{
    const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav");
    writeWav (in, noise (2, 20000, 5), 48000.0, 24);
    const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--bits", "24", "--json",
                                    "--set", "limTruePeak=4x", "--set", "compScHpf=1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isObject()) << run.output;
    EXPECT_EQ ((int) json["latencySamples"], 224);
    EXPECT_TRUE (json["outputMeasurement"].hasProperty ("truePeakDbtp"));
    EXPECT_TRUE (json["clipLamps"].hasProperty ("outR"));
    EXPECT_EQ (json["settings"]["limTruePeak"].toString(), "4x");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
}

TEST_F (RendererTest, BadInputGivesOneLineErrorAndNoOutput)
{
    const auto good = folder.getChildFile ("good.wav");
    writeWav (good, noise (2, 4800, 1), 48000.0);
    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all, just text pretending to be a wave file\n");
    const auto out = folder.getChildFile ("out.wav");
    const auto g = good.getFullPathName(), o = out.getFullPathName();

    struct Case { juce::StringArray args; const char* message; };
    const std::vector<Case> cases {
        { { folder.getChildFile ("missing.wav").getFullPathName(), o }, "input file not found" },
        { { garbage.getFullPathName(), o }, "unsupported or damaged" },
        { { folder.getFullPathName(), o }, "is a directory" },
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
        { { g, o, "--bits", "16" }, "--bits must be 24 or 32" },
        { { g }, "expected an input and an output" },
        { { g, folder.getChildFile ("no/such/folder/out.wav").getFullPathName() }, "output folder does not exist" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_NE (run.exitCode, 0) << c.message;
        EXPECT_TRUE (run.output.contains (c.message)) << c.message << ": " << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE (out.exists()) << c.message;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2) << "no temporary left: " << c.message;
    }

    // An OUT that exists already is kept as it was when the render fails.
    out.replaceWithText ("previous");
    EXPECT_NE (runRenderer ({ g, o, "--set", "compRatio=0.5" }).exitCode, 0);
    EXPECT_EQ (out.loadFileAsString(), "previous");
}

TEST_F (RendererTest, DemoRendersAndReports)
{
    const auto out = folder.getChildFile ("demo.wav");
    const auto run = runRenderer ({ "--demo", out.getFullPathName(), "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isObject()) << run.output;
    EXPECT_TRUE ((bool) json["clipLamps"]["inL"]) << "the demo has hard-clipped peaks";
    EXPECT_GT ((int) json["lengthSamples"], 48000 * 19);
    EXPECT_TRUE (out.existsAsFile());
}

TEST (RenderDemoProgramme, IsHotAndClippedInPlaces)
{
    const auto demo = makeDemoProgramme (48000.0, 4.0);
    int atFullScale = 0;
    for (int i = 0; i < demo.getNumSamples(); ++i)
        atFullScale += std::abs (demo.getSample (0, i)) >= 1.0f ? 1 : 0;
    EXPECT_EQ (demo.getMagnitude (0, demo.getNumSamples()), 1.0f);
    EXPECT_GT (atFullScale, 10);
    EXPECT_LT (atFullScale, demo.getNumSamples() / 100);
}

TEST (RenderParameterAssignment, ValuesInTheParametersOwnUnits)
{
    VelmoraCorvaneProcessor processor;
    auto& p = processor.parameters;
    struct Case { const char* id; const char* value; float raw; };
    for (auto c : { Case { "compThreshold", "-20.5", -20.5f }, Case { "limTruePeak", "4x", 2.0f }, Case { "limTruePeak", "0", 0.0f },
                    Case { "deqMode", "below", 1.0f }, Case { "compScHpf", "120 Hz", 3.0f }, Case { "bypass", "on", 1.0f },
                    Case { "compStereoLink", "50", 50.0f } })
    {
        EXPECT_EQ (applyAssignment (p, { c.id, c.value }), juce::String()) << c.id;
        EXPECT_FLOAT_EQ (p.getRawParameterValue (c.id)->load(), c.raw) << c.id << "=" << c.value;
    }
}
