// Automation and signal fuzzing through the whole processor: random settings every few blocks, a programme of
// silence, DC, full-scale noise, +24 dBFS bursts, denormals and NaN / infinity, random block sizes, and a
// prepareToPlay at a new rate now and then. Checked on every sample:
// - a non-finite output sample is only ever the dry path's copy of a non-finite input (bypass, Delta Listen);
// - with the limiter and its safety clip on, no output sample is above the ceiling;
// - in bypass without Level Match the output is exactly the input delayed by the latency, and with Level
//   Match one gain per block times that.
#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/HostSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
int expectedLatency (double fs)
{
    return juce::jmax (8, (int) std::lround (0.002 * fs)) + 128;
}

// Bit for bit, except that denormals are flushed for the call, so a denormal input may come out as zero.
bool sameSample (float output, float input)
{
    if (std::fpclassify (input) == FP_SUBNORMAL && output == 0.0f)
        return true;
    return std::memcmp (&output, &input, sizeof (float)) == 0;
}

struct Session
{
    explicit Session (juce::int64 seed) : random (seed), automation (processor, random), programme (random) {}

    void prepare (double fs)
    {
        rate = fs;
        processor.setRateAndBufferSizeDetails (fs, 4096);
        processor.prepareToPlay (fs, 4096);
        programme.setSampleRate (fs);
        input[0].clear();
        input[1].clear();
    }

    juce::Random random;
    VelmoraCorvaneProcessor processor;
    hostsim::RandomAutomation automation;
    hostsim::TortureProgramme programme;
    double rate = 48000.0;
    std::vector<float> input[2]; // everything fed in since the last prepareToPlay
};

struct Tally
{
    long blocks = 0, ceilingBlocks = 0, bypassBlocks = 0, levelMatchBlocks = 0, samples = 0;
};

void runSession (juce::int64 seed, int numBlocks, Tally& tally)
{
    Session s (seed);
    s.prepare (hostsim::sampleRates()[(size_t) s.random.nextInt ((int) hostsim::sampleRates().size())]);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        if (s.random.nextInt (60) == 0)
        {
            s.prepare (hostsim::sampleRates()[(size_t) s.random.nextInt ((int) hostsim::sampleRates().size())]);
            ASSERT_EQ (s.processor.getLatencySamples(), expectedLatency (s.rate)) << s.rate;
        }

        if (s.random.nextInt (4) == 0)
        {
            s.automation.moveAll();
            // Bias towards the states the checks below look at.
            if (! s.automation.biasTowardsTheCeiling() && s.random.nextInt (3) == 0)
                s.automation.set ("bypass", 1.0f);
        }
        if (s.random.nextInt (10) == 0)
            s.processor.timerCallback(); // a preset watcher tick

        const int n = hostsim::randomBlockSize (s.random);
        buffer.setSize (2, n, false, false, true);
        s.programme.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
        const size_t start = s.input[0].size();
        for (int c = 0; c < 2; ++c)
            s.input[c].insert (s.input[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);

        const bool bypass = s.automation.on ("bypass"), delta = s.automation.on ("deltaListen");
        const bool levelMatch = s.automation.on ("levelMatch");
        const float ceiling = s.automation.ceilingInForce();
        const bool clipped = std::isfinite (ceiling);

        s.processor.processBlock (buffer, midi);

        const int latency = s.processor.getLatencySamples();
        const auto delayedInput = [&] (int c, int i)
        {
            const auto index = (long) start + i - latency;
            return index < 0 ? 0.0f : s.input[c][(size_t) index];
        };

        double gain = 1.0;
        bool gainKnown = ! levelMatch;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float y = buffer.getSample (c, i), dry = delayedInput (c, i);
                if (! std::isfinite (y))
                    ASSERT_TRUE ((bypass || delta) && ! std::isfinite (dry))
                        << "seed " << seed << " block " << b << " ch " << c << " sample " << i << " at " << s.rate;
                if (clipped)
                    ASSERT_LE (std::abs (y), ceiling) << "seed " << seed << " block " << b << " at " << s.rate;
                if (bypass && ! levelMatch)
                    ASSERT_TRUE (sameSample (y, dry)) << "seed " << seed << " block " << b << " ch " << c << " sample "
                                                      << i << ": " << y << " vs " << dry;
                if (bypass && levelMatch && std::isfinite (dry) && std::abs (dry) > 1.0e-3f)
                {
                    if (! gainKnown)
                    {
                        gain = double (y) / double (dry);
                        gainKnown = true;
                    }
                    ASSERT_NEAR (y, dry * gain, 1.0e-6 * std::abs (dry) * gain + 1.0e-30)
                        << "seed " << seed << " block " << b << " sample " << i;
                }
            }

        ++tally.blocks;
        tally.samples += n;
        tally.ceilingBlocks += clipped ? 1 : 0;
        tally.bypassBlocks += bypass && ! levelMatch ? 1 : 0;
        tally.levelMatchBlocks += bypass && levelMatch ? 1 : 0;
    }
}
} // namespace

TEST (ProcessorFuzz, RandomAutomationAndTortureSignalsKeepTheOutputSafe)
{
    Tally tally;
    for (juce::int64 seed : { 11, 2026, 77777 })
    {
        runSession (seed, 300, tally);
        if (HasFatalFailure())
            return;
    }
    // The checks above must actually have been exercised.
    EXPECT_GT (tally.ceilingBlocks, 100);
    EXPECT_GT (tally.bypassBlocks, 30);
    EXPECT_GT (tally.levelMatchBlocks, 10);
}

TEST (ProcessorFuzz, OutputIsFiniteAgainAsSoonAsTheDryPathHasPassedTheLastBadSample)
{
    // Every mode, after a burst of NaN and infinity: the wet chain never carries it, the dry path for exactly
    // the latency.
    for (const char* mode : { "", "bypass", "deltaListen", "levelMatch" })
    {
        VelmoraCorvaneProcessor processor;
        if (*mode != 0)
        {
            processor.parameters.getParameter (mode)->setValueNotifyingHost (1.0f);
            if (juce::String (mode) == "levelMatch")
                processor.parameters.getParameter ("bypass")->setValueNotifyingHost (1.0f);
        }
        processor.prepareToPlay (96000.0, 512);
        const int latency = processor.getLatencySamples();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        long lastBad = -1, position = 0;
        for (int b = 0; b < 40; ++b, position += 512)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    float x = 0.5f * std::sin (0.01f * float (position + i));
                    if (b < 3 && i % 7 == c)
                        x = i % 2 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
                    if (! std::isfinite (x))
                        lastBad = std::max (lastBad, position + i);
                    buffer.setSample (c, i, x);
                }
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    if (position + i > lastBad + latency)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << mode << " block " << b << " " << i;
        }
        EXPECT_TRUE (std::isfinite (processor.telemetry.load().outPeakDb[0])) << mode;
        EXPECT_TRUE (std::isfinite (processor.telemetry.load().outMomentaryLufs)) << mode;
        EXPECT_TRUE (std::isfinite (processor.telemetry.load().outIntegratedLufs)) << mode;
    }
}
