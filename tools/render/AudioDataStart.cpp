#include "AudioDataStart.h"

#include <cstring>

namespace
{
bool isTag (const char* tag, const char* expected)
{
    return std::memcmp (tag, expected, 4) == 0;
}
} // namespace

juce::int64 audioDataStart (juce::InputStream& in)
{
    char head[12];
    if (! in.setPosition (0) || in.read (head, 12) != 12)
        return -1;
    const bool wav = (isTag (head, "RIFF") || isTag (head, "RF64") || isTag (head, "BW64")) && isTag (head + 8, "WAVE");
    const bool aiff = isTag (head, "FORM") && (isTag (head + 8, "AIFF") || isTag (head + 8, "AIFC"));
    if (! wav && ! aiff)
        return -1;

    // Chunks follow the form type: a four-letter tag, a 32-bit size (little-endian in WAV, big-endian in
    // AIFF), the body, and a pad byte after an odd-sized body.
    for (juce::int64 chunk = 12;;)
    {
        char header[12];
        if (! in.setPosition (chunk) || in.read (header, 8) != 8)
            return -1;
        if (wav && isTag (header, "data"))
            return chunk + 8;
        if (aiff && isTag (header, "SSND"))
        {
            // The body starts with an offset to the first frame and a block size.
            if (in.read (header + 8, 4) != 4)
                return -1;
            return chunk + 16 + juce::ByteOrder::bigEndianInt (header + 8);
        }
        const juce::int64 size =
            wav ? juce::ByteOrder::littleEndianInt (header + 4) : juce::ByteOrder::bigEndianInt (header + 4);
        chunk += 8 + size + (size & 1);
    }
}
