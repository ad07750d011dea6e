#include "dsp/rules/AutoHandoff.h"
#include "dsp/rules/LevelMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kFs = 48000.0;

// Brings the smoothed crest factor to the wanted value: 400 blocks of 512 samples are 34 time constants.
void settleCrest (AutoHandoff& handoff, float crestDb)
{
    const float peak[2] = { 0.0f, 0.0f };
    const float rms[2] = { -crestDb, -crestDb };
    for (int i = 0; i < 400; ++i)
        handoff.updateCrest (peak, rms, 512, kFs);
}

AutoHandoff::Inputs demandOf (float overCeilingDb, float compGrDb = 0.0f, int numSamples = 512)
{
    AutoHandoff::Inputs in;
    in.on = true;
    in.limCeilingDb = -1.0f;
    in.inPeakDb[0] = in.inPeakDb[1] = -1.0f + overCeilingDb;
    in.compGrDb = compGrDb;
    in.numSamples = numSamples;
    return in;
}

// A cheap stand-in for the three stages: each reduces less as its threshold offset rises.
struct SyntheticStages
{
    float offset[3] = {};

    void readings (AutoHandoff::Inputs& in) const
    {
        in.deqGainDb = -std::max (0.0f, 1.0f - 0.5f * offset[0]); // a cut
        in.compGrDb = std::max (0.0f, 2.0f - 0.7f * offset[1]);
        in.limGrDb = std::max (0.0f, 1.0f - offset[2]);
    }
};

// Runs the rule on the synthetic stages for some seconds at one host block size: peaks 6 dB over the ceiling
// (so the demand is 6 dB) and a crest factor of 10 dB. Each block reads what the previous block did.
void runSynthetic (AutoHandoff& handoff, SyntheticStages& stages, int blockSize, double seconds, bool limiterOn = true)
{
    const float peak[2] = { 5.0f, 5.0f };
    const float rms[2] = { -5.0f, -5.0f };
    const int blocks = int (seconds * 48000.0 / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        auto in = demandOf (6.0f, 0.0f, blockSize);
        in.stageOn[2] = limiterOn;
        stages.readings (in);
        if (! limiterOn)
            in.limGrDb = 0.0f;
        handoff.update (in);
        for (int k = 0; k < 3; ++k)
            stages.offset[k] = handoff.offsetDb (AutoHandoff::Stage (k));
        handoff.updateCrest (peak, rms, blockSize, kFs);
    }
}
} // namespace

TEST (AutoHandoff, sharesFollowTheCrestFactor)
{
    struct Case
    {
        float crest, eq, comp, lim;
    };
    for (auto c :
         { Case{ 0.0f, 0.2f, 0.55f, 0.25f }, Case{ 4.0f, 0.2f, 0.55f, 0.25f }, Case{ 11.0f, 0.175f, 0.425f, 0.4f },
           Case{ 18.0f, 0.15f, 0.30f, 0.55f }, Case{ 40.0f, 0.15f, 0.30f, 0.55f } })
    {
        AutoHandoff handoff;
        settleCrest (handoff, c.crest);
        handoff.update (demandOf (0.0f)); // the shares follow even when nothing is demanded
        EXPECT_NEAR (handoff.share (AutoHandoff::dynamicEq), c.eq, 1e-4) << c.crest;
        EXPECT_NEAR (handoff.share (AutoHandoff::compressor), c.comp, 1e-4) << c.crest;
        EXPECT_NEAR (handoff.share (AutoHandoff::limiter), c.lim, 1e-4) << c.crest;
    }
}

TEST (AutoHandoff, smallDemandMovesNothing)
{
    AutoHandoff handoff;
    for (int i = 0; i < 100; ++i)
        handoff.update (demandOf (3.0f));
    const float moved[3] = { handoff.offsetDb (AutoHandoff::dynamicEq), handoff.offsetDb (AutoHandoff::compressor),
                             handoff.offsetDb (AutoHandoff::limiter) };
    ASSERT_NE (moved[0], 0.0f);

    for (float demand : { 0.0f, 0.3f, 0.49f })
    {
        EXPECT_FALSE (handoff.update (demandOf (demand)));
        EXPECT_FALSE (handoff.update (demandOf (0.0f, demand)));
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (handoff.offsetDb (AutoHandoff::Stage (k)), moved[k]);
}

TEST (AutoHandoff, offsetsStartFromZeroAfterTheSwitchToggles)
{
    AutoHandoff handoff;
    for (int i = 0; i < 100; ++i)
        handoff.update (demandOf (6.0f));
    ASSERT_LT (handoff.offsetDb (AutoHandoff::limiter), -0.5f);

    auto off = demandOf (6.0f);
    off.on = false;
    EXPECT_FALSE (handoff.update (off));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (handoff.offsetDb (AutoHandoff::Stage (k)), 0.0f);

    // Back on: one block's step from zero, no memory of the earlier offsets.
    handoff.update (demandOf (6.0f));
    EXPECT_NEAR (handoff.offsetDb (AutoHandoff::limiter),
                 -6.0f * handoff.share (AutoHandoff::limiter) * 0.5f * 512.0f / 48000.0f, 1e-5);
}

TEST (AutoHandoff, reachesTheSameOffsetsAtEveryBlockSize)
{
    // Lowering a threshold by o dB adds 0.5 o, 0.7 o and o dB of reduction; with a 6 dB demand and the shares
    // of a 10 dB crest factor each stage ends where it does exactly its share.
    const float shares[3] = { 0.2f - 0.05f * 6.0f / 14.0f, 0.55f - 0.25f * 6.0f / 14.0f, 0.0f };
    const float expected[3] = { (1.0f - 6.0f * shares[0]) / 0.5f, (2.0f - 6.0f * shares[1]) / 0.7f,
                                1.0f - 6.0f * (1.0f - shares[0] - shares[1]) };

    for (int blockSize : { 32, 64, 512, 2048 })
    {
        AutoHandoff handoff;
        SyntheticStages stages;
        runSynthetic (handoff, stages, blockSize, 30.0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR (handoff.offsetDb (AutoHandoff::Stage (k)), expected[k], 0.1)
                << "block " << blockSize << " stage " << k;
    }
}

TEST (AutoHandoff, aSwitchedOffStageKeepsOffsetZero)
{
    AutoHandoff handoff;
    SyntheticStages stages;
    runSynthetic (handoff, stages, 512, 5.0, false);
    EXPECT_EQ (handoff.offsetDb (AutoHandoff::limiter), 0.0f);
    EXPECT_LT (handoff.offsetDb (AutoHandoff::compressor), -0.5f); // the others still take up the demand

    // An offset built while the stage was on is dropped the block it is switched off.
    runSynthetic (handoff, stages, 512, 5.0, true);
    ASSERT_LT (handoff.offsetDb (AutoHandoff::limiter), -0.5f);
    auto in = demandOf (0.0f);
    in.stageOn[2] = false;
    EXPECT_TRUE (handoff.update (in));
    EXPECT_EQ (handoff.offsetDb (AutoHandoff::limiter), 0.0f);
}

TEST (LevelMatch, learnsTheOutputMinusInputDifference)
{
    LevelMatch match;
    for (int i = 0; i < 200; ++i)
        match.learn (false, false, -20.0f, -22.0f, 512, kFs);
    EXPECT_NEAR (match.learnedDifferenceDb(), -2.0f, 1e-3);

    EXPECT_NEAR (match.dryGain (true, true), std::pow (10.0f, -0.1f), 1e-4);
    EXPECT_EQ (match.dryGain (true, false), 1.0f);
    EXPECT_EQ (match.dryGain (false, true), 1.0f);
}

TEST (LevelMatch, holdsWhileBypassedInDeltaAndOnSilence)
{
    struct Case
    {
        bool bypass, delta;
        float in, out;
    };
    for (auto c : { Case{ true, false, -20.0f, -14.0f }, Case{ false, true, -20.0f, -14.0f },
                    Case{ false, false, -99.0f, -14.0f }, Case{ false, false, -20.0f, -120.691f } })
    {
        LevelMatch match;
        for (int i = 0; i < 100; ++i)
            match.learn (false, false, -20.0f, -22.0f, 512, kFs);
        const float learned = match.learnedDifferenceDb();
        for (int i = 0; i < 100; ++i)
            match.learn (c.bypass, c.delta, c.in, c.out, 512, kFs);
        EXPECT_EQ (match.learnedDifferenceDb(), learned);
    }
}

// Both block-end smoothers have time constants in seconds: the same audio gives the same readings whether the
// host sends 32 or 4096 samples at a time (0.08 and 0.05 per block once made them 128 times faster at 32 than
// at 4096). 24576 samples are a whole number of blocks of every size here.
TEST (BlockEndSmoothing, followsAStepWithTheSameTimeConstantAtEveryBlockSize)
{
    constexpr int kSamples = 24576;
    const double seconds = kSamples / kFs;
    const double crestExpected = 10.0 * (1.0 - std::exp (-seconds / 0.125));
    const double learnedExpected = -6.0 * (1.0 - std::exp (-seconds / 0.2));
    for (int blockSize : { 32, 64, 128, 256, 512, 1024, 2048, 4096 })
    {
        AutoHandoff handoff;
        LevelMatch match;
        const float peak[2] = { 0.0f, 0.0f };
        const float rms[2] = { -10.0f, -10.0f }; // a 10 dB crest factor from the first block on
        for (int done = 0; done < kSamples; done += blockSize)
        {
            handoff.updateCrest (peak, rms, blockSize, kFs);
            match.learn (false, false, -20.0f, -26.0f, blockSize, kFs); // the output 6 dB quieter
        }
        EXPECT_NEAR (handoff.crestDb(), crestExpected, 1e-3) << "block " << blockSize;
        EXPECT_NEAR (match.learnedDifferenceDb(), learnedExpected, 1e-3) << "block " << blockSize;
    }
}
