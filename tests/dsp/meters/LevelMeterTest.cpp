/*
 * Checks the level meter's readings in dB and its block processing. Known signals go in one sample
 * at a time, and the decaying peak, the RMS and the block maximum are compared with values worked
 * out by hand. The last test then uses that per-sample path as the reference for the two-channel
 * block call, comparing the meters' state directly. Meters are prepared with a sample rate first,
 * and startBlock opens each stretch whose maximum is read.
 */
#include "dsp/math/LevelMath.h"
#include "dsp/meters/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (LevelMeter, PeakFallsWithA350msTimeConstantAndRmsSettlesOnTheSineLevel)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        LevelMeter meter;
        meter.prepare (fs);
        meter.process (-1.0f);
        EXPECT_FLOAT_EQ (meter.peakDb(), 0.0f);
        for (int i = 0; i < (int) std::lround (0.35 * fs); ++i)
            meter.process (0.0f);
        EXPECT_NEAR (meter.peakDb(), -8.686f, 0.01f) << "one time constant later: 1/e, about 24.8 dB per second";

        meter.reset();
        for (int i = 0; i < (int) (3.0 * fs); ++i) // ten time constants of a 0.5 amplitude 1 kHz sine
            meter.process (0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * i / fs));
        EXPECT_NEAR (meter.rmsDb(), 20.0f * std::log10 (0.5f / std::sqrt (2.0f)), 0.05f) << fs;
        // The run ends on a whole cycle, so the last crest lies a quarter cycle (0.25 ms) back and
        // the fall since then is only about 0.006 dB, inside the tolerance.
        EXPECT_NEAR (meter.peakDb(), 20.0f * std::log10 (0.5f), 0.01f) << fs;
    }
}

TEST (LevelMeter, BlockMaximumSeesEverySampleOfTheBlock)
{
    LevelMeter meter;
    meter.prepare (48000.0);
    meter.startBlock();
    meter.process (1.0f);
    for (int i = 0; i < 511; ++i)
        meter.process (0.0f);
    // 511 samples of silence last 10.6 ms, so the envelope has dropped about 0.26 dB.
    EXPECT_LT (meter.peakDb(), -0.05f) << "the envelope alone has fallen below the lamp's level by the block end";
    EXPECT_FLOAT_EQ (meter.blockMaxDb(), 0.0f);
    meter.startBlock();
    EXPECT_EQ (meter.blockMaxDb(), LevelMath::amplitudeToDb (0.0f));
    EXPECT_FLOAT_EQ (LevelMath::amplitudeToDb (0.0f), -240.0f);
}

// The engine meters whole blocks, both channels at once; each channel must read exactly as process() sample by
// sample would, with a non-finite sample counted as silence.
TEST (LevelMeter, aBlockOfBothChannelsReadsExactlyAsSampleBySample)
{
    const double fs = 48000.0;
    LevelMeter blockLeft, blockRight, sampleLeft, sampleRight;
    for (auto* m : { &blockLeft, &blockRight, &sampleLeft, &sampleRight })
        m->prepare (fs);

    std::vector<float> left (300), right (300);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = float (0.8 * std::sin (0.05 * double (i)));
        right[i] = float (-0.3 * std::cos (0.11 * double (i)));
    }
    left[10] = std::numeric_limits<float>::quiet_NaN();
    right[11] = std::numeric_limits<float>::infinity();
    left[12] = -std::numeric_limits<float>::infinity();
    right[13] = -0.0f;
    left[14] = 1.5f;

    const auto finite = [] (float x) { return std::isfinite (x) ? x : 0.0f; };
    // Blocks of 7, 143 and 150 samples; the special values at 10 to 14 fall in the second, so the
    // third shows whether they upset the state carried over.
    for (int start : { 0, 7, 150 })
    {
        const int end = start == 0 ? 7 : start == 7 ? 150 : 300;
        blockLeft.startBlock();
        blockRight.startBlock();
        sampleLeft.startBlock();
        sampleRight.startBlock();
        LevelMeter::processBlock (blockLeft, blockRight, left.data() + start, right.data() + start, end - start);
        for (int i = start; i < end; ++i)
        {
            sampleLeft.process (finite (left[(size_t) i]));
            sampleRight.process (finite (right[(size_t) i]));
        }
        // Exact comparison also catches a NaN in the state, since NaN never equals itself.
        EXPECT_EQ (blockLeft.peak, sampleLeft.peak);
        EXPECT_EQ (blockLeft.blockMax, sampleLeft.blockMax);
        EXPECT_EQ (blockLeft.meanSquare, sampleLeft.meanSquare);
        EXPECT_EQ (blockRight.peak, sampleRight.peak);
        EXPECT_EQ (blockRight.blockMax, sampleRight.blockMax);
        EXPECT_EQ (blockRight.meanSquare, sampleRight.meanSquare);
    }
}
