#include "dsp/DynamicsEngine.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The loudness meters, Auto Level, Auto-Handoff and Level Match as the engine runs them.
namespace
{
constexpr double kFs = 48000.0;

using dsptest::allStagesOff;

// The compressor and the limiter working on a loud sine with Auto-Handoff on: a plain 2:1 compressor at -15
// dB with a hard knee and no side-chain shaping, make-up or FILL, and the limiter without its LF split, so
// the reductions the rule shares out are easy to reason about. The Dynamic EQ is off and keeps offset 0.
EngineSettings handoffSettings()
{
    auto s = allStagesOff();
    s.autoHandoff = true;
    s.compOn = true;
    s.compThreshold = -15.0f;
    s.compRatio = 2.0f;
    s.compKnee = 0.0f;
    s.compAttack = 6.0f;
    s.compRelease = 300.0f;
    s.compLtInt = 0.0f;
    s.compEnv = 0.0f;
    s.compScHpfHz = 0;
    s.compFill = -31.0f;
    s.compAutogain = false;
    s.limOn = true;
    s.limLfAttack = 0.0f;
    s.limTruePeak = 0;
    return s;
}

// A 1 kHz stereo sine fed through the engine in blocks; keeps its phase across calls.
struct SineFeed
{
    DynamicsEngine engine;
    double amplitude = 0.1;
    long long n = 0;
    std::vector<float> left, right;

    SineFeed() { engine.prepareToPlay (kFs); }

    // Returns the last block's output (left).
    const std::vector<float>& run (const EngineSettings& s, double seconds, int blockSize = 480)
    {
        left.resize ((size_t) blockSize);
        right.resize ((size_t) blockSize);
        const long long total = std::llround (seconds * kFs);
        for (long long done = 0; done < total; done += blockSize)
        {
            const int count = (int) std::min<long long> (blockSize, total - done);
            for (int i = 0; i < count; ++i, ++n)
                left[(size_t) i] = right[(size_t) i] =
                    float (amplitude * std::sin (6.283185307179586 * 1000.0 * double (n) / kFs));
            engine.processBlock (s, left.data(), right.data(), count);
        }
        return left;
    }

    // The wet/dry level of the last block, from the peak of its output against the input amplitude.
    double lastBlockGainDb() const { return 20.0 * std::log10 (dsptest::peakOf (left) / amplitude); }
};
} // namespace

TEST (AdaptiveRulesInEngine, loudnessReadingsAndIntegratedReset)
{
    SineFeed feed;
    const auto s = allStagesOff();
    feed.run (s, 2.0);
    const auto& r = feed.engine.blockRecord();
    // 1 kHz at peak 0.1 on both channels: -20 LUFS, 0.04 dB lower with the divided high-pass numerator.
    for (float lufs : { r.inMomentaryLufs, r.outMomentaryLufs, r.inShortTermLufs, r.outShortTermLufs,
                        r.inIntegratedLufs, r.outIntegratedLufs })
        EXPECT_NEAR (lufs, -20.04f, 0.02f);

    // The reset acts on the next block and leaves momentary and short-term alone. A 64-sample block after
    // whole 100 ms blocks closes no new loudness block.
    feed.engine.requestIntegratedReset();
    feed.run (s, 64.0 / kFs, 64);
    EXPECT_EQ (r.inIntegratedLufs, -120.0f);
    EXPECT_EQ (r.outIntegratedLufs, -120.0f);
    EXPECT_NEAR (r.inMomentaryLufs, -20.04f, 0.02f);
    EXPECT_NEAR (r.inShortTermLufs, -20.04f, 0.02f);
    EXPECT_FALSE (feed.engine.integratedResetPending());

    feed.run (s, 0.1);
    EXPECT_NEAR (r.inIntegratedLufs, -20.04f, 0.02f);
}

TEST (AdaptiveRulesInEngine, autoLevelGainAndGateArePublished)
{
    SineFeed feed;
    feed.amplitude = 0.1 * std::pow (10.0, 0.04 / 20.0); // -20 LUFS
    auto s = allStagesOff();
    s.alOn = true;
    s.alTarget = -14.0f;
    s.alRange = 3.0f;
    const auto& r = feed.engine.blockRecord();

    feed.run (s, 1.0);
    EXPECT_TRUE (r.alGateHolding); // less than half the 2.5 s window measured
    EXPECT_EQ (r.alGainDb, 0.0f);

    feed.run (s, 4.0);
    EXPECT_FALSE (r.alGateHolding);
    EXPECT_NEAR (r.alGainDb, 3.0 * (1.0 - std::exp (-3.8 / 1.8)), 0.1);
    EXPECT_NEAR (feed.lastBlockGainDb(), r.alGainDb, 0.05); // the gain reaches the audio

    s.alOn = false;
    feed.run (s, 0.1);
    EXPECT_EQ (r.alGainDb, 0.0f);
    EXPECT_NEAR (feed.lastBlockGainDb(), 0.0, 1e-4);
}

TEST (AdaptiveRulesInEngine, levelMatchTrimsBypassToTheProcessedLoudness)
{
    // The limiter only trims (-2 dB output, no reduction at this level): the output is 2 dB quieter.
    SineFeed feed;
    auto s = allStagesOff();
    s.limOn = true;
    s.limThreshold = 0.0f;
    s.limOutput = -2.0f;
    s.levelMatch = true;
    feed.run (s, 3.0);
    EXPECT_NEAR (feed.engine.levelMatchDb(), -2.0f, 0.01f);

    // Bypassed: the dry input plays 2 dB quieter, and the learned value holds whatever the chain does now.
    s.bypass = true;
    s.limOutput = -8.0f;
    feed.run (s, 1.0);
    EXPECT_NEAR (feed.lastBlockGainDb(), -2.0, 0.01);
    EXPECT_NEAR (feed.engine.levelMatchDb(), -2.0f, 0.01f);

    // Without Level Match bypass is the plain input.
    s.levelMatch = false;
    feed.run (s, 0.1);
    EXPECT_NEAR (feed.lastBlockGainDb(), 0.0, 1e-4);

    // Silence holds it too (both sides then read -120.691, which would otherwise teach 0 dB).
    s.bypass = false;
    s.levelMatch = true;
    s.limOutput = -2.0f;
    feed.amplitude = 0.0;
    feed.run (s, 1.0);
    const float held = feed.engine.levelMatchDb();
    feed.run (s, 1.0);
    EXPECT_EQ (feed.engine.levelMatchDb(), held);
}

// The output drops by 6 dB; half a second later Level Match has learned the same share of it whatever the
// host's block size (with 0.05 per block it had learned all 6 dB at 32-sample blocks and 1 dB at 4096).
TEST (AdaptiveRulesInEngine, levelMatchLearnsAlikeAtEveryBlockSize)
{
    auto s = allStagesOff();
    s.limOn = true;
    s.limLfAttack = 0.0f;
    s.levelMatch = true;
    float reference = 0.0f;
    for (int blockSize : { 512, 32, 64, 1024, 4096 })
    {
        SineFeed feed;
        s.limOutput = 0.0f;
        feed.run (s, 36.0 * 4096.0 / kFs, blockSize);
        s.limOutput = -6.0f;
        feed.run (s, 6.0 * 4096.0 / kFs, blockSize);
        const float learned = feed.engine.levelMatchDb();
        if (blockSize == 512)
        {
            reference = learned;
            EXPECT_LT (reference, -3.0f); // well on its way
            EXPECT_GT (reference, -5.5f); // and not there yet
        }
        EXPECT_NEAR (learned, reference, 0.4f) << "block " << blockSize;
    }
}

TEST (AdaptiveRulesInEngine, autoHandoffIsTheSameAtEveryBlockSize)
{
    const auto s = handoffSettings();
    float reference[3] = {};
    for (int blockSize : { 2048, 512, 64, 32 })
    {
        SineFeed feed;
        feed.amplitude = 0.9;
        feed.run (s, 10.0, blockSize);
        const auto& handoff = feed.engine.autoHandoff();
        EXPECT_EQ (handoff.offsetDb (AutoHandoff::dynamicEq), 0.0f);
        if (blockSize == 2048)
        {
            for (int k = 0; k < 3; ++k)
                reference[k] = handoff.offsetDb (AutoHandoff::Stage (k));
            EXPECT_GT (std::abs (reference[1]) + std::abs (reference[2]), 1.0f); // the rule did act
        }
        for (int k = 1; k < 3; ++k)
            EXPECT_NEAR (handoff.offsetDb (AutoHandoff::Stage (k)), reference[k], 0.1f)
                << "block " << blockSize << " stage " << k;
    }
}

TEST (AdaptiveRulesInEngine, autoHandoffRestartsFromZeroAndSkipsSwitchedOffStages)
{
    auto s = handoffSettings();
    s.limOn = false;
    SineFeed feed;
    feed.amplitude = 0.9;
    const auto& handoff = feed.engine.autoHandoff();

    // The limiter is off: however much it is asked for, its threshold stays where the user put it.
    feed.run (s, 2.0, 512);
    EXPECT_EQ (handoff.offsetDb (AutoHandoff::limiter), 0.0f);
    EXPECT_GT (std::abs (handoff.offsetDb (AutoHandoff::compressor)), 0.5f);

    // Switched on, it starts from its own threshold and moves one block's step at a time.
    s.limOn = true;
    feed.run (s, 512.0 / kFs, 512);
    EXPECT_LT (std::abs (handoff.offsetDb (AutoHandoff::limiter)), 0.1f);
    feed.run (s, 2.0, 512);
    EXPECT_GT (std::abs (handoff.offsetDb (AutoHandoff::limiter)), 0.5f);

    // Toggling the switch off and on again starts every offset from 0.
    s.autoHandoff = false;
    feed.run (s, 512.0 / kFs, 512);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (handoff.offsetDb (AutoHandoff::Stage (k)), 0.0f);
    s.autoHandoff = true;
    feed.run (s, 512.0 / kFs, 512);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT (std::abs (handoff.offsetDb (AutoHandoff::Stage (k))), 0.1f);
}

// What Level Match has learned survives the programme stopping, fading out or starting again: the input reading
// it compares with describes the same audio as the output reading, one latency earlier, so neither side empties
// or fills its window first. Noise at about -20 dBFS, the output 2 dB quieter.
TEST (AdaptiveRulesInEngine, levelMatchHoldsWhenTheProgrammeStopsFadesOrStarts)
{
    auto s = allStagesOff();
    s.limOn = true;
    s.limLfAttack = 0.0f;
    s.limOutput = -2.0f;
    s.levelMatch = true;

    const int second = (int) kFs;
    const auto programme = dsptest::noise (3 * second, 11, 0.17f);
    struct Case
    {
        const char* what;
        std::vector<float> signal;
    };
    // Each case: 3 s of programme to learn from, then the event.
    auto hardStop = programme;
    hardStop.resize ((size_t) (5 * second), 0.0f);
    auto fadeOut = programme;
    fadeOut.resize ((size_t) (5 * second), 0.0f);
    for (int i = 0; i < second; ++i)
        fadeOut[(size_t) (2 * second + i)] *= float (second - i) / float (second);
    for (int i = 3 * second; i < 5 * second; ++i)
        fadeOut[(size_t) i] = 0.0f;
    auto restart = programme;
    restart.resize ((size_t) (6 * second), 0.0f);
    for (int i = 0; i < second; ++i)
        restart[(size_t) (5 * second + i)] = programme[(size_t) i];

    const Case cases[] = { { "hard stop", hardStop }, { "fade-out", fadeOut }, { "start from silence", restart } };
    for (const auto& c : cases)
        for (int blockSize : { 64, 512, 2048 })
        {
            DynamicsEngine engine;
            engine.prepareToPlay (kFs);
            auto left = c.signal, right = c.signal;
            const int learnedBy = 2 * second; // the fade starts here; the other events at 3 s
            float learned = 0.0f, lowest = 0.0f, highest = -99.0f;
            int done = 0;
            dsptest::processInBlocks (engine, s, left, right, blockSize,
                                      [&]
                                      {
                                          done += blockSize;
                                          if (done <= learnedBy)
                                          {
                                              learned = engine.levelMatchDb();
                                              return;
                                          }
                                          lowest = std::min (lowest, engine.levelMatchDb());
                                          highest = std::max (highest, engine.levelMatchDb());
                                      });
            EXPECT_NEAR (learned, -2.0f, 0.05f) << c.what << ", blocks of " << blockSize;
            EXPECT_NEAR (lowest, learned, 0.1f) << c.what << ", blocks of " << blockSize;
            EXPECT_NEAR (highest, learned, 0.1f) << c.what << ", blocks of " << blockSize;
        }
}
