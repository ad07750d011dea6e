/*
 * Writes a buffer of float samples to a file and returns an empty string on success or a message
 * on failure. FLAC goes to its own encoder; the other containers go through a JUCE writer in
 * chunks, with a check for interruption before each. Float formats hand the samples over as they
 * are, while integer formats are first turned into left-justified integers.
 */
#include "AudioFileWriter.h"

#include "FlacFile.h"
#include "Interruption.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// Frames written at a time, so an interruption is seen within a moment.
constexpr int kWriteChunk = 65536;

std::unique_ptr<juce::AudioFormat> juceFormatFor (AudioContainer container)
{
    if (container == AudioContainer::aiff)
        return std::make_unique<juce::AiffAudioFormat>();
    return std::make_unique<juce::WavAudioFormat>();
}

// JUCE's writers take integer samples left-justified in 32 bits and keep the top `bits` of them, exactly.
bool writeSteps (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio, int start, int n, int bits)
{
    // At 16 bits the scale is 32768 and the shift 16, so 0.5 becomes 16384 and then 0x40000000.
    // The cast truncates, so samples must already lie on the steps of this bit depth, from -1 to
    // just below 1.
    const double scale = std::ldexp (1.0, bits - 1);
    const int shift = 32 - bits;
    const int channels = audio.getNumChannels();
    juce::HeapBlock<int> storage ((size_t) channels * (size_t) n);
    std::vector<const int*> pointers;
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* destination = storage.get() + (size_t) ch * (size_t) n;
        const auto* source = audio.getReadPointer (ch, start);
        // Shifted as unsigned because negative samples would otherwise be shifted as signed
        // values.
        for (int i = 0; i < n; ++i)
            destination[i] = (int) ((std::uint32_t) (int) ((double) source[i] * scale) << shift);
        pointers.push_back (destination);
    }
    // JUCE finds the end of the channel list by this null pointer.
    pointers.push_back (nullptr);
    return writer.write (pointers.data(), n);
}
} // namespace

juce::String writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                             const OutputFormat& format)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        return "cannot write to the output folder: " + file.getParentDirectory().getFullPathName();
    if (format.container == AudioContainer::flac)
        return writeFlac (*stream, audio, sampleRate, format.bits);

    auto juceFormat = juceFormatFor (format.container);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juceFormat->createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), format.bits, {}, 0));
    if (writer == nullptr)
        return "cannot create a " + juce::String (format.bits) + "-bit " + containerName (format.container) + " writer";
    // Released only after the null check: when no writer is created, the stream still belongs to
    // this function and is closed on return.
    stream.release(); // the writer owns it now
    for (int start = 0; start < audio.getNumSamples(); start += kWriteChunk)
    {
        if (interruptRequested())
            return kInterruptedMessage;
        // The last chunk takes what is left: 150000 frames go out as 65536, 65536 and 18928.
        const int n = std::min (kWriteChunk, audio.getNumSamples() - start);
        const bool written = format.isFloat() ? writer->writeFromAudioSampleBuffer (audio, start, n)
                                              : writeSteps (*writer, audio, start, n, format.bits);
        if (! written)
            return "writing the output failed (disk full?)";
    }
    return {};
}
