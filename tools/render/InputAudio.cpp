/*
 * Rejects paths that cannot be opened as files, then lets JUCE's registered formats try the file
 * and hands whatever they turn down to the FLAC decoder. For a JUCE reader the frame count is
 * worked out from the file's size and capped by the header before any samples are read; a FLAC
 * stream shows its count only by being decoded. An empty string means that audio, rate and
 * promised length are all filled in.
 */
#include "InputAudio.h"

#include "AudioDataStart.h"
#include "FlacFile.h"
#include "Interruption.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The frames between the start of the sound data and the end of the file, or `promised` when the format
// is not one whose layout is known here.
juce::int64 framesHeld (const juce::File& file, const juce::AudioFormatReader& reader, juce::int64 promised)
{
    juce::FileInputStream stream (file);
    const auto start = stream.openedOk() ? audioDataStart (stream) : -1;
    // A sample width under 8 bits gives 0 here, and the test below then keeps the header's count
    // instead of dividing by zero.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    if (start < 0 || bytesPerFrame <= 0)
        return promised;
    // With 24-bit stereo (6 bytes a frame), 120000 bytes after the start are 20000 frames, even if
    // the header promises 48000. Chunks after the sound data can push the quotient above the
    // promise, hence the upper limit.
    return juce::jlimit ((juce::int64) 0, promised, (file.getSize() - start) / bytesPerFrame);
}

juce::String noAudioProblem (juce::int64 promised, const juce::String& path)
{
    const auto promise =
        promised > 0 ? " (its header promises " + juce::String (promised) + " frames)" : juce::String();
    return "input holds no audio" + promise + ": " + path;
}

// FLAC decodes to its end in one pass; the frames that decoded are the frames it holds.
juce::String readFlacInput (const juce::File& file, InputAudio& input, bool& isFlac)
{
    juce::FileInputStream stream (file);
    FlacContents flac;
    const auto problem = readFlac (stream, flac);
    // Damage and interruption still count as FLAC, so the caller passes on this reason and not its
    // own "unsupported" message.
    isFlac = problem != kNotFlac;
    if (problem.isNotEmpty())
        return problem == kInterruptedMessage ? problem : problem + ": " + file.getFullPathName();
    if (flac.audio.getNumSamples() == 0)
        return noAudioProblem (flac.framesPromised, file.getFullPathName());
    input.audio = std::move (flac.audio);
    input.sampleRate = flac.sampleRate;
    // A header that gives no length leaves 0, which is raised to the decoded count so the file
    // does not look inconsistent.
    input.framesPromised = std::max<juce::int64> (flac.framesPromised, input.audio.getNumSamples());
    return {};
}
} // namespace

juce::String readInputAudio (const juce::File& file, InputAudio& input)
{
    const auto path = file.getFullPathName();
    if (! file.exists())
        return "input file not found: " + path;
    if (file.isDirectory())
        return "input is a directory, not an audio file: " + path;
    {
        // The inner scope closes this stream before the formats open the file again.
        juce::FileInputStream probe (file);
        if (probe.failedToOpen())
            return "cannot open input file: " + path;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        bool isFlac = false;
        const auto problem = readFlacInput (file, input, isFlac);
        return isFlac ? problem : "unsupported or damaged audio file (WAV, AIFF and FLAC are read): " + path;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return "input has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported";
    if (reader->sampleRate <= 0.0)
        return "input has no usable sample rate: " + path;

    input.framesPromised = reader->lengthInSamples;
    const auto frames = framesHeld (file, *reader, reader->lengthInSamples);
    // Frame counts are cast to int below; stopping at half its range leaves room for sums such as
    // length plus latency.
    if (frames > std::numeric_limits<int>::max() / 2)
        return "input is too long: " + path;
    if (frames == 0)
        return noAudioProblem (input.framesPromised, path);

    input.sampleRate = reader->sampleRate;
    input.audio.setSize ((int) reader->numChannels, (int) frames);
    if (! reader->read (&input.audio, 0, (int) frames, 0, true, true))
        return "could not read the audio data of " + path;
    return {};
}
