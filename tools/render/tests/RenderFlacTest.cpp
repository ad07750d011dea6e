// FLAC in and out through the real renderer, checked against Debian's flac tool: a FLAC input renders as its WAV
// twin does, and a FLAC output decodes to the WAV output's samples at the same word length.
#include "RenderTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace rendertest;

namespace
{
// The same settings for every render here: enough for every stage to act.
const juce::StringArray kSettings{ "--preset", "Loud Master", "--set", "alOn=1" };

// The caller's options go in ahead of kSettings, so the two runs of a pair share their processing
// and differ just in the paths and in what the caller passes here.
Run renderWith (const juce::File& in, const juce::File& out, juce::StringArray options)
{
    juce::StringArray args{ in.getFullPathName(), out.getFullPathName() };
    args.addArray (options);
    args.addArray (kSettings);
    return runRenderer (args);
}

// The shape is checked first, since the loops index both buffers by the expected one's size.
// Samples must match exactly, with no tolerance. A failed ASSERT returns from this helper alone,
// so the calling test carries on with its next check.
void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                        const juce::String& what)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels()) << what;
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples()) << what;
    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i))
                << what << ": channel " << ch << ", sample " << i;
}
} // namespace

// The FLAC is encoded from the WAV itself, so both inputs hold the same integers. Both runs use
// the same settings and write the default WAV output, which leaves the reading of the input as the
// one thing that can make the samples differ.
TEST_F (RendererTest, FlacInputRendersAsItsWavTwin)
{
    struct Case
    {
        int channels, bits;
        double rate;
    };
    for (const auto& c : { Case{ 2, 16, 44100.0 }, Case{ 1, 24, 96000.0 } })
    {
        const auto wav = folder.getChildFile ("twin.wav"), flac = folder.getChildFile ("twin.flac");
        // FLAC stores integer samples, so the twin is written at an integer word length that the
        // encoder can carry over without loss.
        writeAudio (wav, noise (c.channels, 30000, 51), c.rate, c.bits);
        ASSERT_NO_FATAL_FAILURE (encodeFlac (wav, flac));

        const auto fromWav = folder.getChildFile ("from-wav.wav"), fromFlac = folder.getChildFile ("from-flac.wav");
        const auto wavRun = renderWith (wav, fromWav, {}), flacRun = renderWith (flac, fromFlac, {});
        ASSERT_EQ (wavRun.exitCode, 0) << wavRun.output;
        ASSERT_EQ (flacRun.exitCode, 0) << flacRun.output;
        double rate = 0.0;
        const auto what = juce::String (c.channels) + " channels, " + juce::String (c.bits) + " bits";
        expectSameSamples (readAudio (fromFlac, rate), readAudio (fromWav, rate), what);
        EXPECT_EQ (rate, c.rate);
    }
}

// The WAV and the FLAC come from two separate runs, so their samples can agree only if the dither
// gives the same noise each time. A dither seeded differently per run would fail here even with a
// perfect FLAC writer.
TEST_F (RendererTest, FlacOutputDecodesToTheWavOutputsSamples)
{
    const auto in = folder.getChildFile ("in.wav");
    writeAudio (in, noise (2, 40000, 52), 44100.0);
    for (const juce::String bits : { "16", "24" })
        for (const juce::String dither : { "tpdf", "shaped" })
        {
            const auto what = bits + "-bit " + dither;
            const auto wavOut = folder.getChildFile ("out.wav"), flacOut = folder.getChildFile ("out.flac");
            const auto wavRun = renderWith (in, wavOut, { "--bits", bits, "--dither", dither });
            const auto flacRun = renderWith (in, flacOut, { "--bits", bits, "--dither", dither, "--json" });
            ASSERT_EQ (wavRun.exitCode, 0) << wavRun.output;
            ASSERT_EQ (flacRun.exitCode, 0) << flacRun.output;

            const auto decoded = folder.getChildFile ("decoded.wav");
            ASSERT_NO_FATAL_FAILURE (decodeFlac (flacOut, decoded));
            double rate = 0.0;
            const auto expected = readAudio (wavOut, rate);
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            // The reader belongs to the caller, hence the unique_ptr, and is null when no
            // registered format can open the file.
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (decoded));
            ASSERT_NE (reader, nullptr) << what;
            // The sample comparison cannot see the word length: one 16-bit step, 1/32768, reads as
            // the same float as 256 steps of 24 bits. The decoded file's own bit depth is
            // therefore checked apart.
            EXPECT_EQ ((int) reader->bitsPerSample, bits.getIntValue()) << what;
            expectSameSamples (readAudio (decoded, rate), expected, what);
            EXPECT_EQ (rate, 44100.0) << what;
        }
}

// A FLAC file cut short, as a crashed recorder leaves it, gives the frames that decode and says so.
TEST_F (RendererTest, TruncatedFlacRendersTheFramesThatDecode)
{
    const auto wav = folder.getChildFile ("whole.wav"), flac = folder.getChildFile ("cut.flac"),
               out = folder.getChildFile ("out.wav");
    const auto audio = noise (2, 48000, 54);
    writeAudio (wav, audio, 48000.0, 16);
    ASSERT_NO_FATAL_FAILURE (encodeFlac (wav, flac));
    // Half of the bytes go from the end. The stream's header sits at the start and survives, so it
    // still promises 48000 frames.
    cutTail (flac, (size_t) flac.getSize() / 2);

    const auto run = runRenderer ({ flac.getFullPathName(), out.getFullPathName(), "--set", "bypass=1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("input is truncated: its header promises 48000 frames")) << run.output;
    double rate = 0.0;
    const auto whole = readAudio (wav, rate), output = readAudio (out, rate);
    // FLAC frames vary in size, so half the bytes does not mean half the samples. The test asks
    // just for some audio, but less than the whole, and then compares what came out with the start
    // of the uncut WAV. Bypass makes that comparison exact.
    ASSERT_GT (output.getNumSamples(), 0);
    ASSERT_LT (output.getNumSamples(), 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), whole.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

// A batch reads FLAC files among the others and, with --format flac, writes FLAC masters.
TEST_F (RendererTest, BatchReadsAndWritesFlac)
{
    const auto in = folder.getChildFile ("in"), out = folder.getChildFile ("out");
    ASSERT_TRUE (in.createDirectory());
    writeAudio (in.getChildFile ("a.wav"), noise (2, 24000, 53), 48000.0, 24);
    // The same audio goes in under two base names, because each master takes its name from its
    // input: a.wav gives a.flac and b.flac gives b.flac, with no clash.
    ASSERT_NO_FATAL_FAILURE (encodeFlac (in.getChildFile ("a.wav"), in.getChildFile ("b.flac")));

    const auto run =
        runRenderer ({ "--batch", out.getFullPathName(), in.getFullPathName(), "--format", "flac", "--bits", "16" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("2 files: 2 rendered, 0 failed")) << run.output;
    for (const char* name : { "a", "b" })
    {
        const auto master = out.getChildFile (juce::String (name) + ".flac");
        ASSERT_TRUE (master.existsAsFile()) << name;
        // The decoded files go to the test folder's root, apart from the input a.wav in its own
        // subfolder.
        ASSERT_NO_FATAL_FAILURE (decodeFlac (master, folder.getChildFile (juce::String (name) + ".wav")));
    }
    double rate = 0.0;
    // Equal masters also show that nothing carries over between the files of a batch: filter,
    // limiter or dither state left from the first would alter the second.
    expectSameSamples (readAudio (folder.getChildFile ("b.wav"), rate), readAudio (folder.getChildFile ("a.wav"), rate),
                       "the FLAC input and its WAV twin give the same master");
}
