// A stage skips recomputing its coefficients when a block brings the settings it already has, so the
// comparison must see a change in any one field.
#include "dsp/EngineSettings.h"
#include "dsp/StageSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Applies each change to a fresh copy of the base, so exactly one field differs at a time. The
// lists are kept by hand: a new settings field goes untested until a change for it is added.
template <typename Settings>
void expectEveryFieldCounts (const Settings& base, const std::vector<std::function<void (Settings&)>>& changes)
{
    EXPECT_TRUE (sameSettings (base, base));
    for (size_t i = 0; i < changes.size(); ++i)
    {
        auto changed = base;
        changes[i](changed);
        EXPECT_FALSE (sameSettings (base, changed)) << "field " << i;
        // Asked in both orders, so a comparison that favours one side would fail.
        EXPECT_FALSE (sameSettings (changed, base)) << "field " << i;
    }
}
} // namespace

// The number in a failure message is the position in this list, counted from 0: "field 8" is
// detectorPosition. The changed records are only compared and never reach a stage, so a mode or
// range pushed past its last value does no harm.
TEST (StageSettings, aChangeInAnyOneDynamicEqFieldCounts)
{
    using S = DynamicEq::Settings;
    expectEveryFieldCounts<S> (
        defaultDynamicEqSettings(),
        { [] (S& s) { s.on = ! s.on; }, [] (S& s) { s.frequencyHz += 1.0f; }, [] (S& s) { s.range += 1; },
          [] (S& s) { s.q += 0.1f; }, [] (S& s) { s.gainDb += 1.0f; }, [] (S& s) { s.mode += 1; },
          [] (S& s) { s.tune = ! s.tune; }, [] (S& s) { s.post = ! s.post; }, [] (S& s) { s.detectorPosition += 1; },
          [] (S& s) { s.threshold += 1.0f; }, [] (S& s) { s.knee += 1.0f; }, [] (S& s) { s.attackMs += 1.0f; },
          [] (S& s) { s.releaseMs += 1.0f; }, [] (S& s) { s.autoReleaseSeconds += 1.0f; },
          [] (S& s) { s.dbMax += 1.0f; } });
}

// Switches are flipped, not set, so the change is real whatever the default holds.
TEST (StageSettings, aChangeInAnyOneCompressorFieldCounts)
{
    using S = Compressor::Settings;
    expectEveryFieldCounts<S> (defaultCompressorSettings(),
                               { [] (S& s) { s.on = ! s.on; }, [] (S& s) { s.threshold += 1.0f; },
                                 [] (S& s) { s.ratio += 1.0f; }, [] (S& s) { s.knee += 1.0f; },
                                 [] (S& s) { s.detectorPosition += 1; }, [] (S& s) { s.attackMs += 1.0f; },
                                 [] (S& s) { s.releaseMs += 1.0f; }, [] (S& s) { s.ltInt += 0.1f; },
                                 [] (S& s) { s.env += 0.1f; }, [] (S& s) { s.sideChainHpfHz += 30; },
                                 [] (S& s) { s.fillDb += 1.0f; }, [] (S& s) { s.autogain = ! s.autogain; },
                                 [] (S& s) { s.gainDb += 1.0f; }, [] (S& s) { s.stereoLink -= 0.1f; } });
}

// Steps of 0.1 on the ceiling, vernier and attack must count as much as a flipped switch, or the
// limiter would go on with coefficients for the old value.
TEST (StageSettings, aChangeInAnyOneLimiterFieldCounts)
{
    using S = Limiter::Settings;
    expectEveryFieldCounts<S> (
        defaultLimiterSettings(),
        { [] (S& s) { s.on = ! s.on; }, [] (S& s) { s.threshold += 1.0f; }, [] (S& s) { s.vernier += 0.1f; },
          [] (S& s) { s.ceiling += 0.1f; }, [] (S& s) { s.attackMs += 0.1f; }, [] (S& s) { s.lfAttack += 0.1f; },
          [] (S& s) { s.releaseMs += 1.0f; }, [] (S& s) { s.dynRelease += 0.1f; }, [] (S& s) { s.outputDb += 1.0f; },
          [] (S& s) { s.truePeakMode += 1; }, [] (S& s) { s.safeClip = ! s.safeClip; } });
}

// The gate and the window are compared along with the target and range, so changing either of them
// alone must also be noticed.
TEST (StageSettings, aChangeInAnyOneAutoLevelFieldCounts)
{
    using S = AutoLevel::Settings;
    expectEveryFieldCounts<S> (defaultAutoLevelSettings(),
                               { [] (S& s) { s.on = ! s.on; }, [] (S& s) { s.targetLufs += 1.0f; },
                                 [] (S& s) { s.rangeDb += 1.0f; }, [] (S& s) { s.gateLufs += 1.0f; },
                                 [] (S& s) { s.windowSeconds += 1.0f; } });
}

// The 0.001 step on flatTolerance is the smallest in these lists. A comparison that allowed a
// tolerance that wide would miss it.
TEST (StageSettings, aChangeInAnyOneDeClipperFieldCounts)
{
    using S = DeClipper::Settings;
    expectEveryFieldCounts<S> (defaultDeClipperSettings(),
                               { [] (S& s) { s.on = ! s.on; }, [] (S& s) { s.threshold -= 0.01f; },
                                 [] (S& s) { s.flatTolerance += 0.001f; }, [] (S& s) { s.maxForwardRun += 1; } });
}

// With the float operator == the two zeros are equal, so this holds only if the comparison also
// looks at the sign. Taking them as different costs at most one needless recalculation, whereas a
// missed change would leave old coefficients in use.
TEST (StageSettings, minusZeroAndZeroCountAsDifferent)
{
    auto a = defaultLimiterSettings();
    auto b = a;
    a.outputDb = 0.0f;
    b.outputDb = -0.0f;
    EXPECT_FALSE (sameSettings (a, b));
}

// The skip must not outlive a new rate: the same settings at another rate give other coefficients.
TEST (StageSettings, theSameSettingsAtANewRateAreWorkedOutAgain)
{
    Compressor compressor;
    DynamicEq eq;
    compressor.prepare (48000.0);
    eq.prepare (48000.0);
    compressor.configure (defaultCompressorSettings());
    eq.configure (defaultDynamicEqSettings());
    // Copied out as plain floats, because the second configure() works out new derived values in
    // the same objects.
    const float compressorRate48k = compressor.derived().attackRate;
    const float eqRate48k = eq.derived().attackRate;

    compressor.prepare (96000.0);
    eq.prepare (96000.0);
    // Exactly the settings from before, so only the prepare() call in between can make the stage
    // recalculate.
    compressor.configure (defaultCompressorSettings());
    eq.configure (defaultDynamicEqSettings());
    // The attack rate is a step per sample. Twice as many samples in the same attack time halve
    // it, while a skipped recalculation would leave the 48 kHz value.
    EXPECT_FLOAT_EQ (compressor.derived().attackRate, compressorRate48k / 2.0f);
    EXPECT_FLOAT_EQ (eq.derived().attackRate, eqRate48k / 2.0f);
}
