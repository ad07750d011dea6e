// What a session does to the processor between the blocks: a control jumped by the host, and the session moved
// to another sample rate.
#include "DemoProgramme.h"
#include "support/DspTestSupport.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double kRate = 48000.0;

// The output's level per period of a 1 kHz sine, in dB.
std::vector<double> envelopeDb (const std::vector<float>& x, int period)
{
    std::vector<double> levels;
    for (size_t start = 0; start + (size_t) period <= x.size(); start += (size_t) period)
        levels.push_back (dsptest::gainToDb (std::max (
            1.0e-9f, dsptest::peakOf ({ x.begin() + (long) start, x.begin() + (long) (start + (size_t) period) }))));
    return levels;
}
} // namespace

// A jump of the compressor's threshold, the output gain or the ceiling moves the output's level by no more
// than the jump, at no moment after it: no click or swell larger than what was asked. A steady sine at the
// defaults (the ramps of the stages settled), in blocks of 32 and 4096 samples.
TEST (ProcessorSession, AParameterJumpMovesTheLevelByNoMoreThanItAsks)
{
    struct Case
    {
        const char* id;
        float from, to;
    };
    const Case cases[] = {
        { "compThreshold", -24.0f, -10.0f }, { "compThreshold", -10.0f, -24.0f }, { "limOutput", 0.0f, -6.0f },
        { "limOutput", -6.0f, 0.0f },        { "limCeiling", -1.0f, -6.0f },      { "limCeiling", -6.0f, -1.0f },
    };
    constexpr int kPeriod = 48;                    // 1 kHz at 48 kHz
    constexpr int kSettle = 98304, kAfter = 98304; // whole blocks of either size, whole periods
    constexpr double kTolerance = 0.05; // dB: the limiter's release and the detector's ripple on a steady sine
    for (int block : { 32, 4096 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.id) + " from " + std::to_string (c.from) + " to " + std::to_string (c.to)
                          + ", blocks of " + std::to_string (block));
            VelmoraCorvaneProcessor p;
            driver::setParameter (p, c.id, c.from);
            p.prepareToPlay (kRate, block);
            // 3 dB over full scale: every stage at the defaults acts on it.
            auto left = dsptest::sine (kSettle + kAfter, 1000.0, kRate, dsptest::dbToGain (3.0));
            auto right = left;
            int processed = 0;
            driver::processInBlocks (p, left, right, block,
                                     [&]
                                     {
                                         processed += block;
                                         if (processed == kSettle)
                                             driver::setParameter (p, c.id, c.to);
                                     });
            ASSERT_EQ (kSettle % block, 0);

            const auto levels = envelopeDb (left, kPeriod);
            const auto jumpAt = (size_t) (kSettle / kPeriod);
            const double before = levels[jumpAt - 1], after = levels.back();
            EXPECT_LE (std::abs (after - before), std::abs (c.to - c.from) + kTolerance);
            for (size_t i = jumpAt; i < levels.size(); ++i)
                ASSERT_LE (std::abs (levels[i] - before), std::abs (c.to - c.from) + kTolerance)
                    << "period " << i - jumpAt << " after the jump: " << levels[i] << " dB, " << before << " before";
        }
}

// A session moved to another rate (prepareToPlay again) continues like an instance made fresh at that rate: the
// same output sample for sample and the same readings (meters, limiter, Auto Level, Level Match), whatever ran
// before at the old rate.
TEST (ProcessorSession, PreparedAgainAtAnotherRateItIsLikeAFreshInstance)
{
    constexpr int kBlock = 512;
    const auto setUp = [] (VelmoraCorvaneProcessor& p)
    {
        driver::setParameter (p, "alOn", 1.0f);
        driver::setParameter (p, "levelMatch", 1.0f);
        driver::setParameter (p, "autoHandoff", 1.0f);
    };
    for (const auto& [first, second] : { std::pair{ 44100.0, 96000.0 }, { 96000.0, 48000.0 }, { 48000.0, 44100.0 } })
    {
        SCOPED_TRACE (std::to_string ((int) first) + " Hz, then " + std::to_string ((int) second) + " Hz");
        VelmoraCorvaneProcessor moved, fresh;
        setUp (moved);
        setUp (fresh);

        // A session at the first rate, in bypass for a while so that Level Match learns.
        moved.prepareToPlay (first, kBlock);
        const auto before = makeDemoProgramme (first, 4.0);
        std::vector<float> l (before.getReadPointer (0), before.getReadPointer (0) + before.getNumSamples());
        std::vector<float> r (before.getReadPointer (1), before.getReadPointer (1) + before.getNumSamples());
        int blocks = 0;
        driver::processInBlocks (moved, l, r, kBlock,
                                 [&]
                                 {
                                     if (++blocks == 100)
                                         driver::setParameter (moved, "bypass", 1.0f);
                                 });
        driver::setParameter (moved, "bypass", 0.0f);

        moved.prepareToPlay (second, kBlock);
        fresh.prepareToPlay (second, kBlock);
        EXPECT_EQ (moved.getLatencySamples(), fresh.getLatencySamples());

        const auto programme = makeDemoProgramme (second, 3.0);
        std::vector<float> out[2][2];
        VelmoraCorvaneProcessor* processors[] = { &moved, &fresh };
        for (int i = 0; i < 2; ++i)
        {
            out[i][0].assign (programme.getReadPointer (0), programme.getReadPointer (0) + programme.getNumSamples());
            out[i][1].assign (programme.getReadPointer (1), programme.getReadPointer (1) + programme.getNumSamples());
            driver::processInBlocks (*processors[i], out[i][0], out[i][1], kBlock, [] {});
        }
        EXPECT_TRUE (out[0][0] == out[1][0] && out[0][1] == out[1][1]) << "the output differs";

        const auto a = moved.telemetry.load(), b = fresh.telemetry.load();
        EXPECT_EQ (a.sampleRate, b.sampleRate);
        EXPECT_EQ (a.outPeakDb[0], b.outPeakDb[0]);
        EXPECT_EQ (a.inIntegratedLufs, b.inIntegratedLufs);
        EXPECT_EQ (a.outIntegratedLufs, b.outIntegratedLufs);
        EXPECT_EQ (a.outShortTermLufs, b.outShortTermLufs);
        EXPECT_EQ (a.limGrDb, b.limGrDb);
        EXPECT_EQ (a.alGainDb, b.alGainDb);
        EXPECT_EQ (a.crestDb, b.crestDb);
        EXPECT_EQ (a.handoffShareLim, b.handoffShareLim);

        // Level Match's learnt offset shows in bypass: the same trim on both.
        for (auto* p : processors)
            driver::setParameter (*p, "bypass", 1.0f);
        for (int i = 0; i < 2; ++i)
        {
            out[i][0] = dsptest::sine (kBlock * 8, 1000.0, second, 0.25);
            out[i][1] = out[i][0];
            driver::processInBlocks (*processors[i], out[i][0], out[i][1], kBlock, [] {});
        }
        EXPECT_TRUE (out[0][0] == out[1][0]) << "the Level Match trim differs";
    }
}
