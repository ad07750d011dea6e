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
// The output's level per period of a sine, in dB.
std::vector<double> envelopeDb (const std::vector<float>& x, int period)
{
    std::vector<double> levels;
    for (size_t start = 0; start + (size_t) period <= x.size(); start += (size_t) period)
        levels.push_back (dsptest::gainToDb (std::max (
            1.0e-9f, dsptest::peakOf ({ x.begin() + (long) start, x.begin() + (long) (start + (size_t) period) }))));
    return levels;
}
} // namespace

// A host's jump of a control moves the output's level to where the new value puts it, and at no moment after the
// jump further than the jump itself: no click or swell larger than what was asked, and no jump ignored. A steady
// sine of 48 samples a period (the stages' ramps settled), at the rates hosts run, in blocks of 32 and 4096
// samples. The settled changes follow from what each control is:
// - the output trim moves a sine under every threshold by the trim;
// - the ceiling and the limiter's threshold move a sine the limiter holds by as much as they move: it sits at
//   the threshold itself, or at the same small margin under the ceiling;
// - the compressor alone with a hard knee, ratio 2, the peak detector and no make-up or FILL takes half of a
//   sine's excess over the threshold away, so a move of the threshold by 14 dB moves a sine above both by 7 dB.
TEST (ProcessorSession, AParameterJumpSettlesWhereItAsksWithoutOvershoot)
{
    struct Case
    {
        const char* id;
        float from, to;
        double inputDb;       // the sine's peak
        bool compressorAlone; // every other stage off, the compressor as above
        double settledChangeDb;
    };
    constexpr double kHeldByTheLimiter = 3.0, kUnderEveryThreshold = -20.0;
    const Case cases[] = {
        { "compThreshold", -24.0f, -10.0f, -6.0, true, 7.0 },
        { "compThreshold", -10.0f, -24.0f, -6.0, true, -7.0 },
        { "limOutput", 0.0f, -6.0f, kUnderEveryThreshold, false, -6.0 },
        { "limOutput", -6.0f, 0.0f, kUnderEveryThreshold, false, 6.0 },
        { "limCeiling", -1.0f, -3.0f, kHeldByTheLimiter, false, -2.0 },
        { "limCeiling", -3.0f, -1.0f, kHeldByTheLimiter, false, 2.0 },
        { "limThreshold", -3.0f, -9.0f, kHeldByTheLimiter, false, -6.0 },
    };
    constexpr int kPeriod = 48;
    // dB: the limiter's release and the detectors' ripple on a steady sine.
    constexpr double kTolerance = 0.05;
    for (double fs : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int block : { 32, 4096 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::string (c.id) + " from " + std::to_string (c.from) + " to " + std::to_string (c.to)
                              + " at " + std::to_string ((int) fs) + " Hz, blocks of " + std::to_string (block));
                VelmoraCorvaneProcessor p;
                if (c.compressorAlone)
                    for (const auto& [id, value] : { std::pair{ "deqOn", 0.0f },
                                                     { "limOn", 0.0f },
                                                     { "compKnee", 0.0f },
                                                     { "compRatio", 2.0f },
                                                     { "compCrest", 0.0f },
                                                     { "compAutogain", 0.0f },
                                                     { "compFill", -31.0f },
                                                     { "compScHpf", 0.0f },
                                                     { "compLtInt", 0.0f },
                                                     { "compEnv", 0.0f } })
                        driver::setParameter (p, id, value);
                driver::setParameter (p, c.id, c.from);
                p.prepareToPlay (fs, block);
                // About two seconds before the jump and two after, in whole blocks of either size and whole periods.
                constexpr int kUnit = 4096 * 3;
                const int settle = (int) std::ceil (2.0 * fs / kUnit) * kUnit;
                auto left = dsptest::sine (2 * settle, fs / kPeriod, fs, dsptest::dbToGain (c.inputDb));
                auto right = left;
                int processed = 0;
                driver::processInBlocks (p, left, right, block,
                                         [&]
                                         {
                                             processed += block;
                                             if (processed == settle)
                                                 driver::setParameter (p, c.id, c.to);
                                         });

                const auto levels = envelopeDb (left, kPeriod);
                const auto jumpAt = (size_t) (settle / kPeriod);
                const double before = levels[jumpAt - 1], after = levels.back();
                EXPECT_NEAR (after - before, c.settledChangeDb, kTolerance)
                    << before << " dB before, " << after << " dB after";
                for (size_t i = jumpAt; i < levels.size(); ++i)
                    ASSERT_LE (std::abs (levels[i] - before), std::abs (c.to - c.from) + kTolerance)
                        << "period " << i - jumpAt << " after the jump: " << levels[i] << " dB, " << before
                        << " before";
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
    for (const auto& [first, second] :
         { std::pair{ 44100.0, 96000.0 }, { 96000.0, 48000.0 }, { 48000.0, 44100.0 }, { 22050.0, 192000.0 } })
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
