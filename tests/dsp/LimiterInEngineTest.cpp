/*
 * Runs the limiter as part of the whole engine and checks both the output peak and the readings in
 * the block record.
 */
#include "dsp/DynamicsEngine.h"
#include "support/DspTestSupport.h"
#include "support/TortureSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Through the whole engine with the default settings, the torture set never passes the limiter's ceiling,
// and the limiter's readings reach the block record.
TEST (LimiterInEngine, tortureSetHoldsTheCeiling)
{
    const EngineSettings settings;
    const float ceiling = dsptest::dbToGain (settings.limCeiling);
    float largestGr = 0.0f;
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& sig : torture::makeSet (fs, 0.3))
        {
            // A new engine for each signal, so no gain reduction or delayed audio from one reaches
            // the next.
            DynamicsEngine engine;
            engine.prepareToPlay (fs);
            std::vector<float> left (sig.left), right (sig.right);
            dsptest::processInBlocks (engine, settings, left, right, 512,
                                      [&] { largestGr = std::max (largestGr, engine.blockRecord().limGrDb); });
            // The comparison has no tolerance: a single sample above the ceiling fails.
            EXPECT_LE (dsptest::peakOf (left, right), ceiling) << sig.name << " at " << fs << " Hz";
        }
    }
    // Guards the test itself, since signals that never drove the limiter would hold the ceiling
    // too. The maximum is taken over all signals and rates.
    EXPECT_GT (largestGr, 3.0f);
}

TEST (LimiterInEngine, offPublishesNoReduction)
{
    EngineSettings settings;
    settings.limOn = false;
    DynamicsEngine engine;
    engine.prepareToPlay (48000.0);
    auto sig = torture::makeSet (48000.0, 0.05).front();
    engine.processBlock (settings, sig.left.data(), sig.right.data(), (int) sig.left.size());
    EXPECT_EQ (engine.blockRecord().limGrDb, 0.0f);
    EXPECT_EQ (engine.blockRecord().safetyClipDb, 0.0f);
}
