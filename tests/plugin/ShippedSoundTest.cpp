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
        { -1, 0xce489be0c941a078ull }, { 0, 0xce489be0c941a078ull }, { 1, 0x5c74890e6a3e9f7full },
        { 2, 0xe8859eff703691eeull },  { 3, 0x931d917063cf0b9full }, { 4, 0x524da4a6f8d108dcull },
        { 5, 0x9d3530b24429626bull },  { 6, 0x220cd90155eba241ull }, { 7, 0x2c3ee6163a1545baull },
        { 8, 0x4e9c92beb1d0c7c2ull },  { 9, 0xa93215e584bdd574ull }, { 10, 0xd6452095558c78fcull },
        { 11, 0x0e4a030d0147af0aull },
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
