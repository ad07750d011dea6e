/*
 * Feeds LevelMeter known samples and checks its peak envelope, RMS reading and block maximum in
 * dB. The envelope decays across blocks, while the block maximum starts afresh at each
 * startBlock().
 */
#include "dsp/LevelMath.h"
#include "dsp/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (LevelMeter, PeakFallsWithA350msTimeConstantAndRmsSettlesOnTheSineLevel)
{
    for (double fs : {44100.0, 96000.0})
    {
        LevelMeter meter;
        meter.prepare (fs);
        meter.process (-1.0f);
        EXPECT_FLOAT_EQ (meter.peakDb(), 0.0f);
        for (int i = 0; i < (int)std::lround (0.35 * fs); ++i)
            meter.process (0.0f);
        EXPECT_NEAR (meter.peakDb(), -8.686f, 0.01f)
            << "one time constant later: 1/e, about 24.8 dB per second";

        meter.reset();
        for (int i = 0; i < (int)(3.0 * fs); ++i) // ten time constants of a 0.5 amplitude 1 kHz sine
            meter.process (0.5f * (float)std::sin (2.0 * M_PI * 1000.0 * i / fs));
        EXPECT_NEAR (meter.rmsDb(), 20.0f * std::log10 (0.5f / std::sqrt (2.0f)), 0.05f) << fs;
        // The run ends a quarter period, 0.25 ms, after the last crest. At 24.8 dB per second the
        // envelope has dropped only about 0.006 dB by then, inside the tolerance.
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
    // 511 samples are 10.6 ms, in which the envelope falls by about 0.26 dB.
    EXPECT_LT (meter.peakDb(), -0.05f)
        << "the envelope alone has fallen below the lamp's level by the block end";
    EXPECT_FLOAT_EQ (meter.blockMaxDb(), 0.0f);
    meter.startBlock();
    EXPECT_EQ (meter.blockMaxDb(), LevelMath::amplitudeToDbByLog10 (0.0f));
    EXPECT_FLOAT_EQ (LevelMath::amplitudeToDbByLog10 (0.0f), -240.0f);
}
