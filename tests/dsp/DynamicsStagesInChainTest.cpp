#include "dsp/DynamicsEngine.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// The dynamic EQ and the compressor act on the engine's audio and publish their readings.
TEST (DynamicsStagesInChain, stagesShapeTheAudioAndPublishTheirReadings)
{
    struct Case
    {
        const char* name;
        bool deqOn, compOn;
        float expectedDeqGainDb, expectedCompGrDb, expectedLevelDb;
    };
    // A 1 kHz tone at -6 dBFS: the EQ's static +6 dB at 1 kHz raises it by 6 dB; the compressor
    // (threshold -20, 2:1, "1 PK", no side-chain shaping, make-up or FILL) reduces it by 7 dB, and by 10 dB
    // when it follows the EQ's boost.
    const Case cases[] = {
        { "EQ", true, false, 6.0f, 0.0f, 6.0f },
        { "compressor", false, true, 0.0f, 7.0f, -7.0f },
        { "both", true, true, 6.0f, 10.0f, -4.0f },
    };
    for (const auto& tc : cases)
    {
        EngineSettings s;
        s.deClip = false;
        s.alOn = false;
        s.limOn = false;
        s.deqOn = tc.deqOn;
        s.deqMode = 3; // MAN
        s.deqGain = 6.0f;
        s.deqFreq = 1000.0f;
        s.deqRange = 1;
        s.deqQ = 1.0f;
        s.deqDbMax = 15.0f;
        s.compOn = tc.compOn;
        s.compThreshold = -20.0f;
        s.compRatio = 2.0f;
        s.compKnee = 0.0f;
        s.compCrest = 1;
        s.compAttack = 6.0f;
        s.compRelease = 2000.0f; // keeps the reduction steady between the tone's peaks
        s.compLtInt = 0.0f;
        s.compEnv = 0.0f;
        s.compScHpfHz = 0;
        s.compFill = -31.0f;
        s.compAutogain = false;

        auto engine = std::make_unique<DynamicsEngine>();
        engine->prepareToPlay (48000.0);
        const int length = 48000;
        auto left = dsptest::sine (length, 1000.0, 48000.0, 0.5), right = left;
        dsptest::processInBlocks (*engine, s, left, right, 512);

        const float peak = dsptest::peakOf (left, length / 2);
        SCOPED_TRACE (tc.name);
        EXPECT_NEAR (engine->blockRecord().deqGainDb, tc.expectedDeqGainDb, 0.01f);
        EXPECT_NEAR (engine->blockRecord().compGrDb, tc.expectedCompGrDb, 0.1f);
        EXPECT_NEAR (20.0f * std::log10 (peak / 0.5f), tc.expectedLevelDb, 0.1f);
    }
}
