#include "DemoProgramme.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/DspTestSupport.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using driver::setParameter;

juce::AudioBuffer<float> rampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (float) ((i % 97) - 48) / 50.0f * (c == 0 ? 1.0f : -0.5f));
    return buffer;
}
} // namespace

TEST (ProcessorAudio, ReportsTheLatencyFromPrepareToPlay)
{
    VelmoraCorvaneProcessor processor;
    struct Case
    {
        double fs;
        int latency;
    };
    for (auto c : { Case{ 48000.0, 224 }, Case{ 44100.0, 216 }, Case{ 96000.0, 320 }, Case{ 192000.0, 512 },
                    Case{ 22050.0, 172 } })
    {
        processor.prepareToPlay (c.fs, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.fs;
        EXPECT_EQ (processor.telemetry.load().sampleRate, (float) c.fs);
    }
}

TEST (ProcessorAudio, BypassPassesTheDelayedInputBitForBit)
{
    VelmoraCorvaneProcessor processor;
    setParameter (processor, "bypass", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    const int latency = processor.getLatencySamples();
    const auto input = rampBuffer (2, 4096);
    auto output = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, 512);
        processor.processBlock (block, midi);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = latency; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - latency)) << c << " " << i;
}

// A host that bypasses the plug-in itself (processBlockBypassed) hears what "bypass" gives: the input delayed by
// the latency, with the Level Match trim when that is on; the meters go on measuring the output.
TEST (ProcessorAudio, HostBypassGivesTheSameOutputAsBypass)
{
    for (bool levelMatch : { false, true })
    {
        VelmoraCorvaneProcessor own, host;
        setParameter (own, "bypass", 1.0f);
        for (auto* p : { &own, &host })
        {
            setParameter (*p, "levelMatch", levelMatch ? 1.0f : 0.0f);
            p->prepareToPlay (48000.0, 512);
        }

        auto ownOut = rampBuffer (2, 4096), hostOut = rampBuffer (2, 4096);
        juce::MidiBuffer midi;
        for (int start = 0; start < 4096; start += 512)
        {
            juce::AudioBuffer<float> a (ownOut.getArrayOfWritePointers(), 2, start, 512);
            juce::AudioBuffer<float> b (hostOut.getArrayOfWritePointers(), 2, start, 512);
            own.processBlock (a, midi);
            host.processBlockBypassed (b, midi);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (hostOut.getSample (c, i), ownOut.getSample (c, i)) << levelMatch << " " << c << " " << i;
        EXPECT_EQ (host.telemetry.load().outPeakDb[0], own.telemetry.load().outPeakDb[0]);
        EXPECT_GT (host.telemetry.load().outPeakDb[0], -20.0f);
    }
}

// Some hosts hand over blocks larger than the size they gave prepareToPlay. The processor takes them whole: the
// same output, sample for sample, as the same audio in blocks of the prepared size, with every stage at work (the
// real-time test holds such blocks to no allocation). With true-peak detection on, the limiter's guard decides the
// end of each piece from the samples predicted to follow it, so where it acts the output depends on where the
// pieces end: host blocks that cut the audio where the prepared size does give the same output bit for bit, other
// sizes the same except for a small part of a dip on a few samples.
TEST (ProcessorAudio, AHostBlockLargerThanThePreparedSizeGivesTheSameOutput)
{
    constexpr int kPrepared = 256;
    const auto programme = makeDemoProgramme (48000.0, 3.0);
    const auto render = [&programme] (int truePeak, int hostBlock)
    {
        std::vector<std::vector<float>> out;
        for (int ch = 0; ch < 2; ++ch)
        {
            out.emplace_back (programme.getReadPointer (ch), programme.getReadPointer (ch) + programme.getNumSamples());
            for (auto& v : out.back())
                v *= 2.0f; // hot, so the limiter and its guard work
        }
        VelmoraCorvaneProcessor processor;
        setParameter (processor, "deClip", 1.0f);
        setParameter (processor, "alOn", 1.0f);
        setParameter (processor, "limTruePeak", (float) truePeak);
        processor.prepareToPlay (48000.0, kPrepared);
        driver::processInBlocks (processor, out[0], out[1], hostBlock, [] {});
        return out;
    };

    for (int truePeak : { 0, 1 })
    {
        const auto expected = render (truePeak, kPrepared);
        for (int hostBlock : { 4096, 1000, kPrepared + 1 })
        {
            SCOPED_TRACE (testing::Message() << "limTruePeak " << truePeak << ", blocks of " << hostBlock);
            const auto out = render (truePeak, hostBlock);
            const bool sameCuts = truePeak == 0 || hostBlock % kPrepared == 0;
            int differing = 0;
            float largest = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (size_t i = 0; i < out[(size_t) c].size(); ++i)
                {
                    const float d = std::abs (out[(size_t) c][i] - expected[(size_t) c][i]);
                    differing += d != 0.0f ? 1 : 0;
                    largest = std::max (largest, d);
                    if (sameCuts)
                        ASSERT_EQ (d, 0.0f) << "channel " << c << ", sample " << i;
                }
            const int total = 2 * programme.getNumSamples();
            EXPECT_LT (differing, total / 200) << "samples that differ";
            EXPECT_LT (largest, dsptest::dbToGain (-90.0)) << "largest difference";
        }
    }
}

TEST (ProcessorAudio, AMonoBufferIsLeftUntouchedAndNothingIsPublished)
{
    VelmoraCorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto mono = rampBuffer (1, 512);
    mono.setSample (0, 3, 1.0f);
    const auto before = mono;
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (mono.getSample (0, i), before.getSample (0, i)) << i;
    EXPECT_EQ (processor.telemetry.load().inPeakDb[0], -140.0f);
    EXPECT_FALSE (processor.telemetry.load().clipInLatched[0]);

    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.telemetry.load().inPeakDb[0], -140.0f);
}

TEST (ProcessorAudio, ClipLampsPublishAndResetClip)
{
    VelmoraCorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 0, 1.0f); // full scale at the start of the block
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_TRUE (processor.telemetry.load().clipInLatched[0]);
    EXPECT_FALSE (processor.telemetry.load().clipInLatched[1]);

    processor.resetClipLatches();
    EXPECT_FALSE (processor.telemetry.load().clipInLatched[0]);
    block.clear();
    processor.processBlock (block, midi);
    EXPECT_FALSE (processor.telemetry.load().clipInLatched[0]);

    // A new preparation clears the lamps and publishes the cleared state before any audio.
    block.setSample (1, 100, -1.0f);
    processor.processBlock (block, midi);
    EXPECT_TRUE (processor.telemetry.load().clipInLatched[1]);
    processor.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (processor.telemetry.load().clipInLatched[1]);
    EXPECT_EQ (processor.telemetry.load().inPeakDb[1], -140.0f);
}

TEST (ProcessorAudio, IntegratedResetRequestReachesTheEngineOnce)
{
    VelmoraCorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.requestIntegratedReset();
    EXPECT_TRUE (processor.engine.integratedResetPending());
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_FALSE (processor.engine.integratedResetPending());
}
