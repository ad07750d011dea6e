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

// Values from the parameter tree are snapped to their step, so a float may sit a rounding step off.
template <typename T>
void expectSame (T a, T b, const char* field)
{
    if constexpr (std::is_floating_point_v<T>)
        EXPECT_FLOAT_EQ (a, b) << field;
    else
        EXPECT_EQ (a, b) << field;
}

struct EngineSettingsSourceTest : ::testing::Test
{
    VelmoraCorvaneProcessor processor;
    EngineSettingsSource source{ processor.parameters };
};
} // namespace

TEST_F (EngineSettingsSourceTest, EveryTableRowIsAParameterOfTheTree)
{
    ASSERT_EQ (processor.getParameters().size(), parameterTable::kNumParameters);
    for (const auto& row : parameterTable::kRows)
        EXPECT_NE (processor.parameters.getParameter (row.id), nullptr) << row.id;
}

// The engine's own defaults are the plug-in's: a freshly constructed processor's snapshot, the record's
// default values and the table's defaults agree in every field, written out here one by one so that a field
// the table forgets shows up too.
TEST_F (EngineSettingsSourceTest, EngineDefaultsAreTheParameterDefaults)
{
    const EngineSettings record;
    const auto fromTable = parameterTable::defaultEngineSettings();
    const auto fromProcessor = source.makeEngineSettings();
#define EXPECT_FIELD(f)                                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        expectSame (record.f, fromProcessor.f, #f);                                                                    \
        expectSame (fromTable.f, fromProcessor.f, #f);                                                                 \
    } while (false)
    EXPECT_FIELD (deClip);
    EXPECT_FIELD (deClipThreshold);
    EXPECT_FIELD (deClipFlatTolerance);
    EXPECT_FIELD (deClipMaxForwardRun);
    EXPECT_FIELD (deqOn);
    EXPECT_FIELD (deqFreq);
    EXPECT_FIELD (deqRange);
    EXPECT_FIELD (deqQ);
    EXPECT_FIELD (deqGain);
    EXPECT_FIELD (deqMode);
    EXPECT_FIELD (deqTune);
    EXPECT_FIELD (deqPost);
    EXPECT_FIELD (deqCrest);
    EXPECT_FIELD (deqThreshold);
    EXPECT_FIELD (deqKnee);
    EXPECT_FIELD (deqAttack);
    EXPECT_FIELD (deqRelease);
    EXPECT_FIELD (deqAutoRelease);
    EXPECT_FIELD (deqDbMax);
    EXPECT_FIELD (alOn);
    EXPECT_FIELD (alTarget);
    EXPECT_FIELD (alRange);
    EXPECT_FIELD (alGateLufs);
    EXPECT_FIELD (alWindowSeconds);
    EXPECT_FIELD (compOn);
    EXPECT_FIELD (compThreshold);
    EXPECT_FIELD (compRatio);
    EXPECT_FIELD (compKnee);
    EXPECT_FIELD (compCrest);
    EXPECT_FIELD (compAttack);
    EXPECT_FIELD (compRelease);
    EXPECT_FIELD (compLtInt);
    EXPECT_FIELD (compEnv);
    EXPECT_FIELD (compScHpfHz);
    EXPECT_FIELD (compFill);
    EXPECT_FIELD (compAutogain);
    EXPECT_FIELD (compGain);
    EXPECT_FIELD (compStereoLink);
    EXPECT_FIELD (limOn);
    EXPECT_FIELD (limThreshold);
    EXPECT_FIELD (limVernier);
    EXPECT_FIELD (limCeiling);
    EXPECT_FIELD (limAttack);
    EXPECT_FIELD (limLfAttack);
    EXPECT_FIELD (limRelease);
    EXPECT_FIELD (limDynRelease);
    EXPECT_FIELD (limOutput);
    EXPECT_FIELD (limTruePeak);
    EXPECT_FIELD (limSafeClip);
    EXPECT_FIELD (bypass);
    EXPECT_FIELD (deltaListen);
    EXPECT_FIELD (autoHandoff);
    EXPECT_FIELD (levelMatch);
#undef EXPECT_FIELD
}

TEST_F (EngineSettingsSourceTest, DefaultsConvertUnits)
{
    const auto s = source.makeEngineSettings();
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
    setRaw (processor, "deqRange", 2.9f); // truncation, not rounding
    setRaw (processor, "compLtInt", 50.0f);
    setRaw (processor, "bypass", 0.5f); // a switch is on only strictly above 0.5
    setRaw (processor, "deltaListen", 0.51f);
    setRaw (processor, "deqCrest", 5.0f); // "AUTO"
    auto s = source.makeEngineSettings();
    EXPECT_EQ (s.deqRange, 2);
    EXPECT_FLOAT_EQ (s.compLtInt, 0.5f);
    EXPECT_FALSE (s.bypass);
    EXPECT_TRUE (s.deltaListen);
    EXPECT_EQ (s.deqCrest, 6);

    struct Case
    {
        float raw;
        int hz;
    };
    for (auto c : { Case{ -1.0f, 0 }, Case{ 0.0f, 0 }, Case{ 1.0f, 60 }, Case{ 2.0f, 90 }, Case{ 3.0f, 120 },
                    Case{ 7.0f, 120 } })
    {
        setRaw (processor, "compScHpf", c.raw);
        EXPECT_EQ (source.makeEngineSettings().compScHpfHz, c.hz) << c.raw;
    }
}

TEST_F (EngineSettingsSourceTest, FollowsParameterChangesWithoutRebuilding)
{
    processor.parameters.getParameter ("limCeiling")->setValueNotifyingHost (0.0f);
    EXPECT_FLOAT_EQ (source.makeEngineSettings().limCeiling, -3.0f);
    EXPECT_FLOAT_EQ (makeEngineSettings (processor.parameters).limCeiling, -3.0f);
}
