// What the plug-in sounds like as shipped, pinned: the demo programme through the processor at its defaults and in
// each factory preset, hashed. A change to the code that is meant to leave the sound alone must leave these alone;
// a change meant to alter the sound records the new figures in a commit of its own that says why.
#include "DemoProgramme.h"
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kSeconds = 10.0;

// FNV-1a over the bits of every output sample, left then right.
std::uint64_t renderHash (int presetIndex)
{
    VelmoraCorvaneProcessor processor;
    if (presetIndex >= 0)
        processor.applyFactoryPreset (presetIndex);
    processor.prepareToPlay (kRate, kBlock);

    auto audio = makeDemoProgramme (kRate, kSeconds);
    juce::MidiBuffer midi;
    std::uint64_t hash = 14695981039346656037ull;
    for (int start = 0; start < audio.getNumSamples(); start += kBlock)
    {
        const int n = std::min (kBlock, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = block.getSample (ch, i);
                std::uint32_t bits;
                std::memcpy (&bits, &x, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                {
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
    }
    return hash;
}

std::string hex (std::uint64_t value)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::setw (16) << std::setfill ('0') << value;
    return s.str();
}
} // namespace

TEST (ShippedSound, DemoProgrammeThroughDefaultsAndEveryPresetIsUnchanged)
{
    // Index -1 is the plug-in as constructed; 0 to 11 the factory presets as the preset chooser applies them.
    const struct
    {
        int preset;
        std::uint64_t hash;
    } expected[] = {
        { -1, 0x2589bff9def5fff2ull },
        { 0, 0x2589bff9def5fff2ull },
        { 1, 0xc7615c6a87ac99f8ull },
        { 2, 0x411452ac221ff2c4ull },
        { 3, 0x46ec6f2333fc0d19ull },
        { 4, 0xa04a4d1ce5827079ull },
        { 5, 0x929aa600f52478c3ull },
        { 6, 0x1ce25db1645cbc58ull },
        { 7, 0xaabdf9f5cc64c4d9ull },
        { 8, 0x2ab43a8e3f63609bull },
        { 9, 0x6cd0d86ec8c8f10dull },
        { 10, 0x2d474ad1012e9e25ull },
        { 11, 0x50703fc8886c3b27ull },
    };
    static_assert (std::size (expected) == kNumFactoryPresets + 1);

    for (const auto& e : expected)
    {
        const auto hash = renderHash (e.preset);
        EXPECT_EQ (hex (hash), hex (e.hash)) << (e.preset < 0 ? "defaults" : factoryPresetName (e.preset));
    }
}
