/*
 * Checks how a factory preset is picked on the renderer's command line and how it combines with
 * single parameter values. The tests call the parser, the preset and the assignment functions in
 * process, on a processor that plays no audio. Settings go on in one order: the preset first, the
 * assignments over it.
 */
#include "ParameterAssignment.h"
#include "PresetOption.h"
#include "RenderCommand.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <gtest/gtest.h>

TEST (RenderPresetOption, chosenByNameOrIndex)
{
    // A name has to match whole, in any case. An index is plain digits without leading zeros, so
    // "007" gives -1, as does "12", one past the last preset.
    const struct
    {
        const char* text;
        int index;
    } cases[] = { { "Loud Master", 3 }, { "loud MASTER", 3 }, { "immersive bus", 11 }, { "0", 0 },       { "10", 10 },
                  { "12", -1 },         { "-1", -1 },         { "Loud", -1 },          { "Custom", -1 }, { "", -1 },
                  { "007", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (findPresetOption (c.text), c.index) << c.text;
}

TEST (RenderPresetOption, unknownNamesListTheTwelve)
{
    RenderOptions options;
    juce::String error;
    EXPECT_FALSE (parseRenderOptions ({ "--demo", "--preset", "Warm Tape" }, options, error));
    EXPECT_TRUE (error.contains ("Warm Tape"));
    EXPECT_TRUE (error.contains ("Default"));
    EXPECT_TRUE (error.contains ("11  Immersive Bus"));

    RenderOptions list;
    EXPECT_TRUE (parseRenderOptions ({ "--list-presets" }, list, error));
    EXPECT_TRUE (list.listPresets);
    EXPECT_EQ (juce::StringArray::fromLines (factoryPresetList().trimEnd()).size(), 12);
}

TEST (RenderPresetOption, setValuesApplyOverThePreset)
{
    RenderOptions options;
    juce::String error;
    // --set stands before --preset here: the order on the command line must not matter.
    ASSERT_TRUE (
        parseRenderOptions ({ "--demo", "--set", "compThreshold=-10", "--preset", "loud master" }, options, error))
        << error;
    ASSERT_EQ (options.presetIndex, 3);

    VelmoraCorvaneProcessor processor;
    applyPresetOption (processor, options.presetIndex);
    for (const auto& assignment : options.assignments)
        ASSERT_TRUE (applyAssignment (processor.parameters, assignment).isEmpty());

    const auto plain = [&] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    EXPECT_FLOAT_EQ (plain ("preset"), 3.0f);
    // No assignment names deqFreq, so its 320 comes from the preset.
    EXPECT_FLOAT_EQ (plain ("deqFreq"), 320.0f);
    EXPECT_FLOAT_EQ (plain ("compThreshold"), -10.0f);

    // The watcher has nothing to re-apply: it only notices the edit and turns the preset to "Custom".
    processor.timerCallback();
    EXPECT_FLOAT_EQ (plain ("compThreshold"), -10.0f);
    EXPECT_FLOAT_EQ (plain ("preset"), 12.0f);
}
