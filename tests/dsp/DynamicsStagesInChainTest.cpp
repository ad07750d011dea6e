#include "dsp/DynamicsEngine.h"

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
    // (threshold -20, 2:1, "1 PK") reduces it by 7 dB, and by 10 dB when it follows the EQ's boost.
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
        s.compOn = tc.compOn;
        s.compThreshold = -20.0f;
        s.compRatio = 2.0f;
        s.compKnee = 0.0f;
        s.compCrest = 1;
        s.compRelease = 2000.0f; // keeps the reduction steady between the tone's peaks

        auto engine = std::make_unique<DynamicsEngine>();
        engine->prepareToPlay (48000.0, 512);
        const int length = 48000;
        std::vector<float> left ((size_t) length), right ((size_t) length);
        for (int i = 0; i < length; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.5f * float (std::sin (2.0 * M_PI * 1000.0 * i / 48000.0));
        for (int start = 0; start < length; start += 512)
            engine->processBlock (s, left.data() + start, right.data() + start, std::min (512, length - start));

        float peak = 0.0f;
        for (int i = length / 2; i < length; ++i)
            peak = std::max (peak, std::abs (left[(size_t) i]));
        SCOPED_TRACE (tc.name);
        EXPECT_NEAR (engine->blockRecord().deqGainDb, tc.expectedDeqGainDb, 0.01f);
        EXPECT_NEAR (engine->blockRecord().compGrDb, tc.expectedCompGrDb, 0.1f);
        EXPECT_NEAR (20.0f * std::log10 (peak / 0.5f), tc.expectedLevelDb, 0.1f);
    }
}
