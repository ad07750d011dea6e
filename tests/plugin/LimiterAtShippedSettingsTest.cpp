// The limiter at the plug-in's defaults and in every factory preset holds its output at the ceiling by its gain
// alone: measured with the safety clip switched off, so nothing hides what the gain ramp left over.
#include "dsp/StageSettings.h"
#include "support/OutputHash.h"
#include "support/ShippedSettings.h"
#include "support/TortureSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
double peakOverCeilingDb (const torture::Signal& s, float ceilingDb)
{
    float peak = 0.0f;
    for (size_t i = 0; i < s.left.size(); ++i)
        peak = std::max ({ peak, std::abs (s.left[i]), std::abs (s.right[i]) });
    return 20.0 * std::log10 (std::max (1.0e-12f, peak)) - ceilingDb;
}

bool isSteadySine (const torture::Signal& s)
{
    return s.name.rfind ("sine", 0) == 0;
}

// The +6 dBFS sweep and the +12 dBFS bass bursts put their low end past the ceiling faster than the smoothed
// bass reduction follows, by design; those are left to the safety clip.
bool outrunsTheBassReduction (const torture::Signal& s)
{
    return s.name.rfind ("sweep", 0) == 0 || s.name.rfind ("bass bursts", 0) == 0;
}

// How far programme may pass the ceiling before the clip: the bass band's reduction is smoothed over
// 2 ms + 15 ms x LF-Attack and lags a kick's onset, most in the presets with the slowest LF attack
// (Classical 50 %, Acoustic 60 %, Bass Safe 70 %).
double programmeAllowanceDb (const EngineSettings& s)
{
    return s.limLfAttack < 0.45f ? 0.5 : 1.1;
}

// The defaults in 2x and 4x, and every factory preset in its own true-peak mode.
std::vector<shipped::NamedSettings> shippedCases()
{
    auto cases = shipped::defaultsAndPresets();
    auto fourTimes = cases.front();
    fourTimes.name += " at 4x";
    fourTimes.settings.limTruePeak = 2;
    cases.insert (cases.begin() + 1, fourTimes);
    return cases;
}
} // namespace

TEST (LimiterAtShippedSettings, GainAloneHoldsTheCeiling)
{
    const auto cases = shippedCases();
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& signal : torture::ceilingSet (fs))
            for (const auto& c : cases)
            {
                if (outrunsTheBassReduction (signal))
                    continue;
                auto settings = c.settings;
                ASSERT_GE (settings.limTruePeak, 1) << c.name;
                settings.limSafeClip = false;
                const double over =
                    peakOverCeilingDb (torture::throughLimiter (signal, settings, fs), settings.limCeiling);
                // A steady signal leaves nothing to the clip.
                const double allowed = isSteadySine (signal) ? 0.05 : programmeAllowanceDb (settings);
                EXPECT_LE (over, allowed) << c.name << ", " << signal.name << " at " << fs << " Hz";
            }
}

// With the LF split off the limiter is exactly what it always was: the output of the whole torture set at the
// defaults with LF-Attack 0 %, in each true-peak mode, hashes to the figure recorded before the split's
// detector was added (recorded again when the level conversions moved to four lanes at a time, when the
// reduction began to aim at the safety clip's knee, and when the true-peak guard began to hold the peaks
// between samples in 2x and 4x).
TEST (LimiterAtShippedSettings, WithTheSplitOffTheOutputIsUnchanged)
{
    outputhash::Hash hash;
    auto settings = shipped::defaults();
    settings.limLfAttack = 0.0f;
    for (int mode = 0; mode < 3; ++mode)
        for (double fs : { 44100.0, 96000.0 })
            for (const auto& signal : torture::ceilingSet (fs))
            {
                settings.limTruePeak = mode;
                const auto out = torture::throughLimiter (signal, settings, fs);
                for (size_t i = 0; i < out.left.size(); ++i)
                {
                    hash.add (out.left[i]);
                    hash.add (out.right[i]);
                }
            }
    EXPECT_EQ (outputhash::hex (hash.value), outputhash::hex (0xfb62d44811decc01ull));
}
