// What the plug-in sounds like as shipped, pinned: the demo programme through the processor at its defaults and in
// each factory preset, hashed. A change to the code that is meant to leave the sound alone must leave these alone;
// a change meant to alter the sound records the new figures in a commit of its own that says why.
#include "DemoProgramme.h"
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/OutputHash.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kSeconds = 10.0;

// FNV-1a over the bits of every output sample, left then right; a parameter may be set after the preset.
std::uint64_t renderHash (int presetIndex, const char* parameter = nullptr, float plain = 0.0f)
{
    VelmoraCorvaneProcessor processor;
    if (presetIndex >= 0)
        processor.applyFactoryPreset (presetIndex);
    if (parameter != nullptr)
        driver::setParameter (processor, parameter, plain);
    processor.prepareToPlay (kRate, kBlock);

    auto audio = makeDemoProgramme (kRate, kSeconds);
    juce::MidiBuffer midi;
    outputhash::Hash hash;
    for (int start = 0; start < audio.getNumSamples(); start += kBlock)
    {
        const int n = std::min (kBlock, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                hash.add (block.getSample (ch, i));
    }
    return hash.value;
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
        { -1, 0xac2ba5708e192ebbull }, { 0, 0xac2ba5708e192ebbull }, { 1, 0x023b1617ab8a9314ull },
        { 2, 0x35ee28a55bbf0dfbull },  { 3, 0xf073c825f4697e59ull }, { 4, 0x3ffd1dee50c4b545ull },
        { 5, 0x3fb0a9fe3789c9bbull },  { 6, 0x31c87a1e8cca639full }, { 7, 0xdf65a788cae3036full },
        { 8, 0x4e5f595521067934ull },  { 9, 0xaee88f4d81e4cdc9ull }, { 10, 0xfa401bbff6e0ae13ull },
        { 11, 0x48751b17b6b41cf0ull },
    };
    static_assert (std::size (expected) == kNumFactoryPresets + 1);

    for (const auto& e : expected)
    {
        const auto hash = renderHash (e.preset);
        EXPECT_EQ (outputhash::hex (hash), outputhash::hex (e.hash))
            << (e.preset < 0 ? "defaults" : factoryPresetName (e.preset));
    }
}

// With true-peak detection off, or the safety clip off, the limiter is what it was before the true-peak guard:
// these figures were recorded by the build before it.
TEST (ShippedSound, WithoutTruePeakOrTheClipTheLimiterIsAsBeforeTheGuard)
{
    const struct
    {
        int preset;
        const char* parameter;
        float plain;
        std::uint64_t hash;
    } expected[] = {
        { -1, "limTruePeak", 0.0f, 0x5803d63d1865de98ull },
        { -1, "limSafeClip", 0.0f, 0x04b65b73b104fdf1ull },
        { 10, "limTruePeak", 0.0f, 0x46e5ece2daee6e53ull }, // Brickwall Clear, 4x as shipped
        { 4, "limSafeClip", 0.0f, 0x65464581e909e20full },  // Bass Safe, with its slow bass reduction
    };
    for (const auto& e : expected)
    {
        const auto hash = renderHash (e.preset, e.parameter, e.plain);
        EXPECT_EQ (outputhash::hex (hash), outputhash::hex (e.hash))
            << (e.preset < 0 ? "defaults" : factoryPresetName (e.preset)) << ", " << e.parameter << " " << e.plain;
    }
}
