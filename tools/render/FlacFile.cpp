/*
 * Reads FLAC into a float buffer and writes a float buffer as FLAC, both through libFLAC's stream
 * callbacks on JUCE streams. While reading, metadataCallback must deliver the stream info before
 * writeCallback accepts audio, and both share a Decoding that also carries error text out of the
 * callbacks. While writing, samples pass in chunks through an integer buffer, and the encoder
 * moves back in the output to complete its header. Both directions check for an interrupt between
 * steps and return an empty string on success.
 */
#include "FlacFile.h"

#include "Interruption.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Frames handed to the encoder at a time.
constexpr int kEncodeChunk = 4096;
// FLAC's middle setting: most of the size gain, at a fraction of the highest setting's time.
constexpr unsigned kCompressionLevel = 5;

struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete (d); }
};
struct EncoderDeleter
{
    void operator() (FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete (e); }
};

// Everything the decoder's callbacks touch.
struct Decoding
{
    juce::InputStream& in;
    FlacContents& contents;
    // Both the count of frames stored so far and the position where the next block goes.
    juce::int64 framesDecoded = 0;
    // The metadata callback has no return value to fail with, so it leaves its reason here for
    // readFlac to return.
    juce::String problem;
    bool sawStreamInfo = false;

    // Room for `frames` more, growing the buffer by half again when the header gave no length.
    void reserve (int frames)
    {
        auto& audio = contents.audio;
        const auto needed = framesDecoded + frames;
        if (needed <= audio.getNumSamples())
            return;
        // With 96000 frames full and 4096 more to come, the buffer grows to 144000 rather than
        // 100096, so a long stream is not copied again for each block. The cap below cannot cut
        // into what is needed, because writeCallback has already refused a block that would pass
        // it.
        const auto grown = std::max<juce::int64> (needed, audio.getNumSamples() + audio.getNumSamples() / 2);
        audio.setSize (contents.channels, (int) std::min<juce::int64> (grown, std::numeric_limits<int>::max() / 2),
                       true, false, true);
    }
};

FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& d = *static_cast<Decoding*> (data);
    // On entry *bytes is the room in the buffer, on return the number of bytes delivered. A
    // request for none could make no progress, so it aborts.
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    // Capped at 1 MiB so the size fits the int that read() takes; the decoder simply asks again
    // for more.
    const auto got = d.in.read (buffer, (int) std::min<size_t> (*bytes, 1 << 20));
    *bytes = (size_t) std::max (0, got);
    // A read error, given as a negative count, is treated like the end of the stream, so the
    // frames decoded so far are kept.
    return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* data)
{
    return static_cast<Decoding*> (data)->in.isExhausted();
}

void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    auto& d = *static_cast<Decoding*> (data);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const auto& info = metadata->data.stream_info;
    d.sawStreamInfo = true;
    d.contents.sampleRate = (double) info.sample_rate;
    d.contents.channels = (int) info.channels;
    // FLAC stores 0 here when the length is unknown; reserve() then grows the buffer as blocks
    // arrive.
    d.contents.framesPromised = (juce::int64) info.total_samples;
    // The limit of half the int range, 1073741823 frames, keeps frame counts and the growth in
    // reserve() within the int that AudioBuffer uses.
    if (info.channels < 1 || info.channels > 2)
        d.problem = "input has " + juce::String (info.channels) + " channels; only mono and stereo are supported";
    else if (info.total_samples > (FLAC__uint64) std::numeric_limits<int>::max() / 2)
        d.problem = "input is too long";
}

FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const buffer[], void* data)
{
    auto& d = *static_cast<Decoding*> (data);
    const int frames = (int) frame->header.blocksize;
    // The buffer was laid out from the stream info, so a block that comes before it or has another
    // channel count cannot be stored.
    if (d.problem.isNotEmpty() || ! d.sawStreamInfo || (int) frame->header.channels != d.contents.channels
        || d.framesDecoded + frames > std::numeric_limits<int>::max() / 2)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    d.reserve (frames);
    // For 16 bits the scale is 2^-15: -32768 becomes -1.0 and 16384 becomes 0.5. The depth is
    // taken from each frame's own header.
    const double scale = std::ldexp (1.0, 1 - (int) frame->header.bits_per_sample);
    for (int ch = 0; ch < d.contents.channels; ++ch)
    {
        auto* destination = d.contents.audio.getWritePointer (ch, (int) d.framesDecoded);
        for (int i = 0; i < frames; ++i)
            destination[i] = (float) (buffer[ch][i] * scale);
    }
    d.framesDecoded += frames;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
    // A damaged or cut frame is skipped; what decoded before it is kept.
}

struct Encoding
{
    juce::OutputStream& out;
};

FLAC__StreamEncoderWriteStatus encoderWrite (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                             uint32_t, uint32_t, void* data)
{
    return static_cast<Encoding*> (data)->out.write (buffer, bytes) ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                                    : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

// The encoder comes back to the start to fill in the length and checksum of the header.
FLAC__StreamEncoderSeekStatus encoderSeek (const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    return static_cast<Encoding*> (data)->out.setPosition ((juce::int64) offset)
               ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
               : FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
}

// Positions are those of the whole output stream, the same measure encoderSeek uses, so an offset
// reported here can be returned to later.
FLAC__StreamEncoderTellStatus encoderTell (const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    *offset = (FLAC__uint64) static_cast<Encoding*> (data)->out.getPosition();
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}
} // namespace

juce::String readFlac (juce::InputStream& in, FlacContents& contents)
{
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
    if (decoder == nullptr)
        return "cannot start the FLAC decoder";
    Decoding d{ in, contents };
    // The three null callbacks are seek, tell and length: decoding runs strictly forward, so the
    // input need not be seekable.
    if (FLAC__stream_decoder_init_stream (decoder.get(), readCallback, nullptr, nullptr, nullptr, eofCallback,
                                          writeCallback, metadataCallback, errorCallback, &d)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return "cannot start the FLAC decoder";

    // The result is judged by what the callback recorded, not by the return value: a stated
    // problem first, then the absence of stream info, which means the input is not FLAC.
    FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
    if (d.problem.isNotEmpty())
        return d.problem;
    if (! d.sawStreamInfo)
        return kNotFlac;
    if (d.contents.sampleRate <= 0.0)
        return "input has no usable sample rate";
    // Allocating the promised length at once spares reserve() from growing in the usual case. The
    // new samples are not cleared; the final setSize drops those that were never filled.
    contents.audio.setSize (contents.channels, (int) contents.framesPromised);

    // The decoder's states are ordered, with the working ones below END_OF_STREAM and the failed
    // ones above, so this also ends the loop after an abort.
    while (FLAC__stream_decoder_get_state (decoder.get()) < FLAC__STREAM_DECODER_END_OF_STREAM)
    {
        if (interruptRequested())
            return kInterruptedMessage;
        // A failure here is not reported as an error: decoding stops and the frames already stored
        // are returned.
        if (! FLAC__stream_decoder_process_single (decoder.get()))
            break;
    }
    if (d.problem.isNotEmpty())
        return d.problem;
    // Shortened to what was really decoded. If 1000000 frames were promised and 900000 arrived,
    // the buffer holds 900000 while framesPromised keeps the larger number, so the two can be
    // compared.
    contents.audio.setSize (contents.channels, (int) d.framesDecoded, true, false, true);
    return {};
}

juce::String writeFlac (juce::OutputStream& out, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder (FLAC__stream_encoder_new());
    const int channels = audio.getNumChannels(), length = audio.getNumSamples();
    if (encoder == nullptr)
        return "cannot start the FLAC encoder";
    auto* e = encoder.get();
    if (! FLAC__stream_encoder_set_channels (e, (unsigned) channels)
        || ! FLAC__stream_encoder_set_bits_per_sample (e, (unsigned) bits)
        || ! FLAC__stream_encoder_set_sample_rate (e, (unsigned) std::lround (sampleRate))
        || ! FLAC__stream_encoder_set_compression_level (e, kCompressionLevel)
        || ! FLAC__stream_encoder_set_total_samples_estimate (e, (FLAC__uint64) length))
        return "FLAC cannot hold " + juce::String (channels) + " channels of " + juce::String (bits) + "-bit audio at "
               + juce::String (sampleRate, 0) + " Hz";
    Encoding encoding{ out };
    // The null is the metadata callback, which is not needed because the encoder can seek back and
    // update the header itself.
    if (FLAC__stream_encoder_init_stream (e, encoderWrite, encoderSeek, encoderTell, nullptr, &encoding)
        != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return "FLAC cannot hold " + juce::String (bits) + "-bit audio at " + juce::String (sampleRate, 0) + " Hz";

    // The samples are whole steps already: scaling them back gives the integers exactly.
    const double scale = std::ldexp (1.0, bits - 1);
    // One integer array per channel, as the encoder takes its input unmixed. The arrays are never
    // resized after this, so the pointers collected below stay valid for the whole loop.
    std::vector<std::vector<FLAC__int32>> chunk ((size_t) channels, std::vector<FLAC__int32> (kEncodeChunk));
    std::vector<const FLAC__int32*> pointers;
    for (auto& c : chunk)
        pointers.push_back (c.data());
    for (int start = 0; start < length; start += kEncodeChunk)
    {
        if (interruptRequested())
            return kInterruptedMessage;
        // A length of 10000 is sent as 4096, 4096 and 1808 frames.
        const int n = std::min (kEncodeChunk, length - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* source = audio.getReadPointer (ch, start);
            // The cast drops any fraction instead of rounding, so it relies on the samples being
            // whole steps: at 16 bits, -0.5 becomes exactly -16384.
            for (int i = 0; i < n; ++i)
                chunk[(size_t) ch][(size_t) i] = (FLAC__int32) ((double) source[i] * scale);
        }
        if (! FLAC__stream_encoder_process (e, pointers.data(), (unsigned) n))
            return "writing the output failed (disk full?)";
    }
    // The encoder holds back samples until a block is full, so the last ones are written only
    // here, along with the header update. A write error can therefore first show at this point,
    // and the result must be checked.
    if (! FLAC__stream_encoder_finish (e))
        return "writing the output failed (disk full?)";
    return {};
}
