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

// The shipped defaults, written out here in the engine's units (percentages as fractions, detector positions
// one-based, the side-chain filter in Hz): the record's own defaults, the parameter table's and a freshly
// constructed processor's snapshot must each be these, field by field, so that a default moved in any one place
// (or a field the table forgets) shows.
TEST_F (EngineSettingsSourceTest, EngineDefaultsAreTheShippedDefaults)
{
    const EngineSettings record;
    const auto fromTable = parameterTable::defaultEngineSettings();
    const auto fromProcessor = source.makeEngineSettings();
#define EXPECT_FIELD(f, value)                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        const auto expected = static_cast<decltype (record.f)> (value);                                                \
        expectSame (record.f, expected, "EngineSettings{}." #f);                                                       \
        expectSame (fromTable.f, expected, "the table's " #f);                                                         \
        expectSame (fromProcessor.f, expected, "the processor's " #f);                                                 \
    } while (false)
    EXPECT_FIELD (deClip, false);
    EXPECT_FIELD (deClipThreshold, 0.97f);
    EXPECT_FIELD (deClipFlatTolerance, 0.002f);
    EXPECT_FIELD (deClipMaxForwardRun, 120);
    EXPECT_FIELD (deqOn, true);
    EXPECT_FIELD (deqFreq, 250.0f);
    EXPECT_FIELD (deqRange, 2);
    EXPECT_FIELD (deqQ, 1.2f);
    EXPECT_FIELD (deqGain, 0.0f);
    EXPECT_FIELD (deqMode, 0);
    EXPECT_FIELD (deqTune, false);
    EXPECT_FIELD (deqPost, false);
    EXPECT_FIELD (deqCrest, 4);
    EXPECT_FIELD (deqThreshold, -18.0f);
    EXPECT_FIELD (deqKnee, 0.0f);
    EXPECT_FIELD (deqAttack, 5.0f);
    EXPECT_FIELD (deqRelease, 400.0f);
    EXPECT_FIELD (deqAutoRelease, 0.0f);
    EXPECT_FIELD (deqDbMax, 8.0f);
    EXPECT_FIELD (alOn, false);
    EXPECT_FIELD (alTarget, -14.0f);
    EXPECT_FIELD (alRange, 3.0f);
    EXPECT_FIELD (alGateLufs, -50.0f);
    EXPECT_FIELD (alWindowSeconds, 2.5f);
    EXPECT_FIELD (compOn, true);
    EXPECT_FIELD (compThreshold, -18.0f);
    EXPECT_FIELD (compRatio, 1.5f);
    EXPECT_FIELD (compKnee, 6.0f);
    EXPECT_FIELD (compCrest, 3);
    EXPECT_FIELD (compAttack, 12.0f);
    EXPECT_FIELD (compRelease, 400.0f);
    EXPECT_FIELD (compLtInt, 0.2f);
    EXPECT_FIELD (compEnv, 0.3f);
    EXPECT_FIELD (compScHpfHz, 90);
    EXPECT_FIELD (compFill, -18.0f);
    EXPECT_FIELD (compAutogain, true);
    EXPECT_FIELD (compGain, 0.0f);
    EXPECT_FIELD (compStereoLink, 1.0f);
    EXPECT_FIELD (limOn, true);
    EXPECT_FIELD (limThreshold, 0.0f);
    EXPECT_FIELD (limVernier, 0.0f);
    EXPECT_FIELD (limCeiling, -1.0f);
    EXPECT_FIELD (limAttack, 0.3f);
    EXPECT_FIELD (limLfAttack, 0.2f);
    EXPECT_FIELD (limRelease, 150.0f);
    EXPECT_FIELD (limDynRelease, 0.25f);
    EXPECT_FIELD (limOutput, 0.0f);
    EXPECT_FIELD (limTruePeak, 1);
    EXPECT_FIELD (limSafeClip, true);
    EXPECT_FIELD (bypass, false);
    EXPECT_FIELD (deltaListen, false);
    EXPECT_FIELD (autoHandoff, false);
    EXPECT_FIELD (levelMatch, false);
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
