#include "plugin/EngineSettingsSource.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Writes a raw value the way the host's parameter would hold it, without the parameter's own clamping,
// so the conversions can be checked at values a snapping parameter would never store.
void setRaw (VelmoraCorvaneProcessor& p, const char* id, float value)
{
    auto* raw = p.parameters.getRawParameterValue (id);
    ASSERT_NE (raw, nullptr) << id;
    raw->store (value);
}

struct EngineSettingsSourceTest : ::testing::Test
{
    VelmoraCorvaneProcessor processor;
    EngineSettingsSource source { processor.parameters };
};
} // namespace

TEST_F (EngineSettingsSourceTest, EveryIdExistsInTheParameterTree)
{
    for (auto* id : EngineSettingsSource::parameterIds())
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
}

TEST_F (EngineSettingsSourceTest, DefaultsConvertUnits)
{
    const auto s = makeEngineSettings (source);
    EXPECT_FLOAT_EQ (s.deqFreq, 250.0f);
    EXPECT_EQ (s.deqRange, 2);
    EXPECT_EQ (s.deqCrest, 4);
    EXPECT_EQ (s.compCrest, 3);
    EXPECT_FLOAT_EQ (s.compLtInt, 0.2f);
    EXPECT_FLOAT_EQ (s.compStereoLink, 1.0f);
    EXPECT_EQ (s.compScHpfHz, 90);
    EXPECT_EQ (s.limTruePeak, 1);
    EXPECT_TRUE (s.limSafeClip);
    EXPECT_FALSE (s.bypass);
    // The constants that are not parameters keep their values.
    EXPECT_FLOAT_EQ (s.deClipThreshold, 0.97f);
    EXPECT_EQ (s.deClipMaxForwardRun, 120);
    EXPECT_FLOAT_EQ (s.alGateLufs, -50.0f);
    EXPECT_FLOAT_EQ (s.alWindowSeconds, 2.5f);
}

TEST_F (EngineSettingsSourceTest, ConversionEdges)
{
    setRaw (processor, "deqRange", 2.9f);  // truncation, not rounding
    setRaw (processor, "compLtInt", 50.0f);
    setRaw (processor, "bypass", 0.5f);    // a switch is on only strictly above 0.5
    setRaw (processor, "deltaListen", 0.51f);
    setRaw (processor, "deqCrest", 5.0f);  // "AUTO"
    auto s = makeEngineSettings (source);
    EXPECT_EQ (s.deqRange, 2);
    EXPECT_FLOAT_EQ (s.compLtInt, 0.5f);
    EXPECT_FALSE (s.bypass);
    EXPECT_TRUE (s.deltaListen);
    EXPECT_EQ (s.deqCrest, 6);

    struct Case { float raw; int hz; };
    for (auto c : { Case { -1.0f, 0 }, Case { 0.0f, 0 }, Case { 1.0f, 60 }, Case { 2.0f, 90 }, Case { 3.0f, 120 }, Case { 7.0f, 120 } })
    {
        setRaw (processor, "compScHpf", c.raw);
        EXPECT_EQ (makeEngineSettings (source).compScHpfHz, c.hz) << c.raw;
    }
}

TEST_F (EngineSettingsSourceTest, FollowsParameterChangesWithoutRebuilding)
{
    processor.parameters.getParameter ("limCeiling")->setValueNotifyingHost (0.0f);
    EXPECT_FLOAT_EQ (makeEngineSettings (source).limCeiling, -3.0f);
    EXPECT_FLOAT_EQ (makeEngineSettings (processor.parameters).limCeiling, -3.0f);
}
