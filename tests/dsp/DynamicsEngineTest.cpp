/*
 * Drives DynamicsEngine with stereo buffers and checks its output samples, its block record and
 * its waiting reset request. Every test prepares the fixture's engine first, and all but the
 * latency test then hand it blocks. processBlock overwrites the buffers with its output, so a test
 * that compares with the input keeps a copy. What goes in comes out latencySamples() later, so the
 * tests shift their expected index by that amount or feed further blocks until the samples have
 * left. Levels and clip lamps are read from blockRecord() after a call.
 */
#include "dsp/DynamicsEngine.h"
#include "dsp/math/LevelMath.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
using dsptest::Stereo;

Stereo noise (int length, unsigned seed, float amplitude = 0.5f)
{
    return dsptest::stereoNoise (length, seed, amplitude);
}

// Processes the signal in place in blocks of `blockSize`.
void process (DynamicsEngine& engine, const EngineSettings& settings, Stereo& s, int blockSize)
{
    dsptest::processInBlocks (engine, settings, s.left, s.right, blockSize);
}

using dsptest::allStagesOff;

// A settings record with every switch and value drawn at random from its parameter's range.
EngineSettings randomSettings (std::mt19937& rng)
{
    // The distributions are rebuilt on every draw, so the generator holds the only state. An
    // added, dropped or moved draw therefore changes the values of all the fields after it for the
    // same seed.
    auto uniform = [&rng] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); };
    // Both ends are included: pick (0, 3) can give 0, 1, 2 or 3, which is what lets it index the
    // four-entry compScHpfHz list below.
    auto pick = [&rng] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    auto coin = [&rng] { return std::bernoulli_distribution (0.5) (rng); };
    EngineSettings s;
    s.deClip = coin();
    s.deqOn = coin();
    s.deqFreq = uniform (200.0f, 2000.0f);
    s.deqRange = pick (0, 2);
    s.deqQ = uniform (0.4f, 8.0f);
    s.deqGain = uniform (-12.0f, 12.0f);
    s.deqMode = pick (0, 3);
    s.deqTune = coin();
    s.deqPost = coin();
    s.deqCrest = pick (1, 6);
    s.deqThreshold = uniform (-30.0f, 20.0f);
    s.deqKnee = uniform (0.0f, 12.0f);
    s.deqAttack = uniform (0.2f, 20.0f);
    s.deqRelease = uniform (50.0f, 3000.0f);
    s.deqAutoRelease = uniform (0.0f, 15.0f);
    s.deqDbMax = uniform (2.0f, 15.0f);
    s.alOn = coin();
    s.alTarget = uniform (-20.0f, -8.0f);
    s.alRange = uniform (0.0f, 6.0f);
    s.compOn = coin();
    s.compThreshold = uniform (-24.0f, 18.0f);
    s.compRatio = uniform (1.0f, 20.0f);
    s.compKnee = uniform (0.0f, 12.0f);
    s.compCrest = pick (1, 6);
    s.compAttack = uniform (0.05f, 30.0f);
    s.compRelease = uniform (50.0f, 2000.0f);
    s.compLtInt = uniform (0.0f, 1.0f);
    s.compEnv = uniform (0.0f, 1.0f);
    s.compScHpfHz = std::vector<int>{ 0, 60, 90, 120 }[(size_t) pick (0, 3)];
    s.compFill = uniform (-31.0f, -4.0f);
    s.compAutogain = coin();
    s.compGain = uniform (-20.0f, 20.0f);
    s.compStereoLink = uniform (0.0f, 1.0f);
    s.limOn = coin();
    s.limThreshold = uniform (-12.0f, 6.0f);
    s.limVernier = uniform (-2.0f, 2.0f);
    s.limCeiling = uniform (-3.0f, -0.1f);
    s.limAttack = uniform (0.02f, 7.0f);
    s.limLfAttack = uniform (0.0f, 1.0f);
    s.limRelease = uniform (50.0f, 3000.0f);
    s.limDynRelease = uniform (0.0f, 1.0f);
    s.limOutput = uniform (-10.0f, 10.0f);
    s.limTruePeak = pick (0, 2);
    s.limSafeClip = coin();
    s.deltaListen = coin();
    s.autoHandoff = coin();
    // Fixed instead of drawn. The bypass switch is not touched here and keeps its default, so a
    // caller that needs it sets it on the returned record.
    s.levelMatch = false;
    return s;
}

// GoogleTest builds a new fixture for each TEST_F, so no engine state passes from one test to the
// next. Within a test, another prepare() call has to bring the engine back to a clean start.
struct EngineTest : ::testing::Test
{
    std::unique_ptr<DynamicsEngine> engine = std::make_unique<DynamicsEngine>();
    void prepare (double fs) { engine->prepareToPlay (fs); }
};
} // namespace

TEST_F (EngineTest, LatencyDependsOnTheSampleRateOnly)
{
    struct Case
    {
        double fs;
        int lookAhead, latency;
    };
    // The look-ahead is 2 ms in whole samples, and the latency adds a constant 128. At 44100 Hz, 2
    // ms is 88.2 samples, taken as 88, and 88 + 128 = 216. All rates go through one engine, so
    // each preparation must replace the figures of the rate before.
    for (auto c : { Case{ 8000.0, 16, 144 }, Case{ 44100.0, 88, 216 }, Case{ 48000.0, 96, 224 },
                    Case{ 88200.0, 176, 304 }, Case{ 96000.0, 192, 320 }, Case{ 192000.0, 384, 512 } })
    {
        prepare (c.fs);
        EXPECT_EQ (engine->lookAheadSamples(), c.lookAhead) << c.fs;
        EXPECT_EQ (engine->latencySamples(), c.latency) << c.fs;
        // The record carries the rate straight after preparation, before any block has run.
        EXPECT_EQ (engine->blockRecord().sampleRate, (float) c.fs);
    }
}

TEST_F (EngineTest, BypassIsTheInputDelayedBitForBitWhateverTheSettings)
{
    std::mt19937 rng (7);
    for (double fs : { 44100.0, 96000.0 })
    {
        prepare (fs);
        const int latency = engine->latencySamples();
        // An amplitude of 1.2 goes beyond full scale, so a clamp on the dry path would break the
        // comparison.
        const auto input = noise (6000, 11, 1.2f);
        auto out = input;
        // A new random setting every block: the stages keep running while the output is the dry path.
        const int blockSize = 300;
        for (int start = 0; start < (int) out.left.size(); start += blockSize)
        {
            auto s = randomSettings (rng);
            s.bypass = true;
            const int n = std::min (blockSize, (int) out.left.size() - start);
            engine->processBlock (s, out.left.data() + start, out.right.data() + start, n);
        }
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            // Until the latency has passed the output is silence. At 44.1 kHz sample 216 is the
            // first to carry input, namely input[0]. At 96 kHz the latency of 320 is longer than a
            // 300-sample block, so the delay has to carry over between calls.
            const float expectedL = i >= (size_t) latency ? input.left[i - (size_t) latency] : 0.0f;
            const float expectedR = i >= (size_t) latency ? input.right[i - (size_t) latency] : 0.0f;
            ASSERT_EQ (out.left[i], expectedL) << fs << " sample " << i;
            ASSERT_EQ (out.right[i], expectedR) << fs << " sample " << i;
        }
    }
}

TEST_F (EngineTest, DeltaListenWithEveryStageOffIsExactlyZero)
{
    prepare (48000.0);
    auto s = allStagesOff();
    s.deltaListen = true;
    auto signal = noise (5000, 3, 1.5f);
    process (*engine, s, signal, 512);
    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        // Exact equality leaves no room for a rounding residue or for two paths that are one
        // sample out of step.
        ASSERT_EQ (signal.left[i], 0.0f) << i;
        ASSERT_EQ (signal.right[i], 0.0f) << i;
    }
}

TEST_F (EngineTest, OneSampleBlocksRunTheWholeBlockSequence)
{
    prepare (48000.0);
    auto s = allStagesOff();
    s.bypass = true;
    Stereo one{ { 1.0f }, { 0.25f } };
    engine->processBlock (s, one.left.data(), one.right.data(), 1);
    const auto& r = engine->blockRecord();
    EXPECT_FLOAT_EQ (r.inPeakDb[0], 0.0f);
    // 20 log10 (0.25) is -12.04 dB. The channels get different levels so that swapped or merged
    // meters would show.
    EXPECT_NEAR (r.inPeakDb[1], -12.04f, 0.01f);
    EXPECT_TRUE (r.clipInLatched[0]);
    EXPECT_FALSE (r.clipInLatched[1]);
    EXPECT_EQ (one.left[0], 0.0f); // still inside the latency

    auto signal = noise (1000, 5);
    const auto input = signal;
    process (*engine, s, signal, 1);
    const size_t latency = (size_t) engine->latencySamples();
    // The one-sample call above already moved the delay on by one, so its 1.0 appears at index 223
    // and not 224. The noise's own first sample follows at 224.
    EXPECT_EQ (signal.left[latency - 1], 1.0f); // the first sample comes out after the latency
    for (size_t i = latency; i < input.left.size(); ++i)
        ASSERT_EQ (signal.left[i], input.left[i - latency]) << i;
}

TEST_F (EngineTest, IntegratedResetRequestIsConsumedByTheNextBlockOnly)
{
    prepare (48000.0);
    EXPECT_FALSE (engine->integratedResetPending());
    engine->requestIntegratedReset();
    EXPECT_TRUE (engine->integratedResetPending());
    auto signal = noise (64, 1);
    process (*engine, EngineSettings{}, signal, 64);
    EXPECT_FALSE (engine->integratedResetPending());

    engine->requestIntegratedReset();
    prepare (48000.0); // preparation clears a waiting request with everything else
    EXPECT_FALSE (engine->integratedResetPending());
    engine->requestIntegratedReset();
    // Releasing drops a waiting request too, so it does not survive into the next preparation.
    engine->releaseResources();
    EXPECT_FALSE (engine->integratedResetPending());
}

TEST_F (EngineTest, ClipLampsLatchOnAFullScaleSampleAnywhereInTheBlock)
{
    struct Case
    {
        const char* name;
        float value;
        int position;
        bool latches;
    };
    // The lamp's edge: the first amplitude whose level, as the meters take it, is above -0.05 dBFS.
    float firstAbove = 0.994f;
    // 0.994 is about -0.052 dB, so the walk starts below the edge and climbs one representable
    // float at a time. It asks amplitudeToDb itself, because rounding in that function decides
    // which float is the first one above.
    while (LevelMath::amplitudeToDb (firstAbove) <= -0.05f)
        firstAbove = std::nextafter (firstAbove, 2.0f);
    // The direct neighbour below, so the two edge cases differ by a single float step and any
    // shift of the lamp's threshold fails one of them.
    const float lastBelow = std::nextafter (firstAbove, 0.0f);

    // 0.99 is about -0.087 dB and 0.995 about -0.044 dB, on either side of the edge. Positions 0
    // and 511 catch a meter that looks at only one end of the block, and the negative values one
    // that forgets the magnitude.
    for (auto c : { Case{ "full scale first of 512", 1.0f, 0, true }, Case{ "full scale last", -1.0f, 511, true },
                    Case{ "0.99 first", 0.99f, 0, false }, Case{ "0.995 middle", 0.995f, 200, true },
                    Case{ "last amplitude at -0.05 dBFS", -lastBelow, 300, false },
                    Case{ "first amplitude above -0.05 dBFS", -firstAbove, 300, true } })
    {
        // Preparing again clears the lamps. Otherwise the latch from a full-scale case would still
        // be lit in the 0.99 case.
        prepare (48000.0);
        auto s = allStagesOff();
        Stereo block{ std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f) };
        block.right[(size_t) c.position] = c.value;
        engine->processBlock (s, block.left.data(), block.right.data(), 512);
        EXPECT_FALSE (engine->blockRecord().clipInLatched[0]) << c.name;
        EXPECT_EQ (engine->blockRecord().clipInLatched[1], c.latches) << c.name;

        // The wet output carries the sample after the latency; its lamp follows in a later block.
        for (int k = 0; k < 2; ++k)
        {
            // The block was processed in place and now holds output. Without clearing it, the
            // delayed sample would go in a second time as input.
            std::fill (block.right.begin(), block.right.end(), 0.0f);
            engine->processBlock (s, block.left.data(), block.right.data(), 512);
        }
        // With a latency of 224, the sample at 300 leaves at 524 and the one at 511 leaves at 735,
        // both in the second block.
        EXPECT_EQ (engine->blockRecord().clipOutLatched[1], c.latches) << c.name;
        EXPECT_EQ (engine->blockRecord().clipInLatched[1], c.latches) << c.name << " stays latched";
    }
}

TEST_F (EngineTest, ResetClipClearsTheLampsUntilTheNextClip)
{
    prepare (48000.0);
    auto s = allStagesOff();
    Stereo block{ std::vector<float> (256, 1.0f), std::vector<float> (256, 1.0f) };
    engine->processBlock (s, block.left.data(), block.right.data(), 256);
    Stereo quiet{ std::vector<float> (1024, 0.1f), std::vector<float> (1024, 0.1f) };
    // After the first block, 224 of its 256 full-scale samples are still inside the engine. They
    // must be out before the reset, or they would light the output lamp again.
    engine->processBlock (s, quiet.left.data(), quiet.right.data(), 1024); // the clipped samples leave
    ASSERT_TRUE (engine->blockRecord().clipInLatched[0]);
    ASSERT_TRUE (engine->blockRecord().clipOutLatched[0]);

    engine->resetClipLatches();
    Stereo quietAgain{ std::vector<float> (1024, 0.1f), std::vector<float> (1024, 0.1f) };
    engine->processBlock (s, quietAgain.left.data(), quietAgain.right.data(), 1024);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FALSE (engine->blockRecord().clipInLatched[c]);
        EXPECT_FALSE (engine->blockRecord().clipOutLatched[c]);
    }
}

TEST_F (EngineTest, NonFiniteInputDoesNotPoisonTheChain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : { nan, inf, -inf })
    {
        prepare (48000.0);
        EngineSettings s; // every stage on
        s.deClip = true;
        s.alOn = true;
        Stereo block{ std::vector<float> (512, 0.3f), std::vector<float> (512, -0.3f) };
        // The bad samples sit at different positions, so each channel also meets one while the
        // other is still carrying normal signal.
        block.left[10] = bad;
        block.right[20] = bad;
        // This block's own output is not checked. The assertions cover the blocks after it, where
        // a filter or envelope that had taken in the bad value would still be giving non-finite
        // results.
        engine->processBlock (s, block.left.data(), block.right.data(), 512);

        for (int k = 0; k < 2; ++k)
        {
            Stereo normal = noise (512, 9 + (unsigned) k, 0.5f);
            engine->processBlock (s, normal.left.data(), normal.right.data(), 512);
            for (size_t i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (normal.left[i]) && std::isfinite (normal.right[i])) << i;
        }
        const auto& r = engine->blockRecord();
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (std::isfinite (r.inPeakDb[c]) && std::isfinite (r.outPeakDb[c])
                         && std::isfinite (r.inRmsDb[c]));
            EXPECT_FALSE (r.clipInLatched[c]) << "a non-finite sample counts as silence on the meters";
        }
    }
}

TEST_F (EngineTest, TheDryPathCarriesANonFiniteSampleAsGiven)
{
    prepare (48000.0);
    auto s = allStagesOff();
    s.bypass = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Stereo block{ std::vector<float> (1024, 0.0f), std::vector<float> (1024, 0.0f) };
    block.left[5] = nan;
    engine->processBlock (s, block.left.data(), block.right.data(), 1024);
    // NaN is not equal to anything, itself included, so this needs isnan instead of EXPECT_EQ. The
    // sample put in at 5 comes out at 229, well inside the 1024-sample block.
    EXPECT_TRUE (std::isnan (block.left[5 + (size_t) engine->latencySamples()]));
    EXPECT_EQ (block.right[5 + (size_t) engine->latencySamples()], 0.0f);
}
