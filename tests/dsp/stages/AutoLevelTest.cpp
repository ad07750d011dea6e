#include "dsp/StageSettings.h"
#include "support/DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kFs = 48000.0;
constexpr int kBlock = 4800; // 100 ms

// The shipped window and gate with the given switch, target and range.
AutoLevel::Settings settings (bool on, float target = -14.0f, float range = 3.0f)
{
    auto s = defaultAutoLevelSettings();
    s.on = on;
    s.targetLufs = target;
    s.rangeDb = range;
    s.gateLufs = -50.0f;
    return s;
}

// Feeds a steady 1 kHz stereo sine (whole 100 ms blocks) and returns the last output sample of the left
// channel divided by its input, i.e. the gain that was applied.
struct Ride
{
    AutoLevel autoLevel;
    double amplitude = 0.1;
    long long n = 0;

    explicit Ride (bool on, float target = -14.0f, float range = 3.0f)
    {
        autoLevel.prepare (kFs);
        autoLevel.configure (settings (on, target, range));
    }

    // Scales the sine so that its K-weighted loudness is the wanted value (1 kHz sits +0.7 dB on the K
    // curve).
    void setLoudness (double lufs)
    {
        AutoLevel probe;
        probe.prepare (kFs);
        for (int i = 0; i < 25 * kBlock; ++i)
        {
            float l = float (0.1 * std::sin (6.283185307179586 * 1000.0 * i / kFs)), r = l;
            dsptest::processOneSample (probe, l, r);
        }
        amplitude = 0.1 * std::pow (10.0, (lufs - probe.loudnessLufs()) / 20.0);
    }

    double run (double seconds)
    {
        double ratio = 1.0;
        const long long count = (long long) std::lround (seconds * kFs);
        for (long long i = 0; i < count; ++i, ++n)
        {
            const float x = float (amplitude * std::sin (6.283185307179586 * 1000.0 * double (n) / kFs));
            float l = x, r = x;
            dsptest::processOneSample (autoLevel, l, r);
            if (std::abs (x) > 1e-3 * amplitude)
                ratio = double (l) / x;
        }
        return ratio;
    }
};
} // namespace

TEST (AutoLevel, ridesUpWithAnEighteenHundredMillisecondTimeConstant)
{
    Ride ride (true);
    ride.setLoudness (-20.0);

    // The gate opens once half the 2.5 s ring is filled (13 blocks); from then the correction (+6 dB wanted,
    // clamped to the 3 dB range) is followed with tau = 1.8 s.
    ride.run (1.3);
    EXPECT_FALSE (ride.autoLevel.gateHolding());
    EXPECT_NEAR (ride.autoLevel.loudnessLufs(), -20.0, 0.01);
    EXPECT_FLOAT_EQ (ride.autoLevel.correctionDb(), 3.0f);

    for (double tau : { 1.0, 2.0, 3.0 })
    {
        ride.run (1.8);
        const double expected = 3.0 * (1.0 - std::exp (-(tau * 1.8 + 0.1) / 1.8));
        EXPECT_NEAR (ride.autoLevel.smoothedDb(), expected, 1e-3) << tau;
        // The audio follows with its 25 ms glide, so it lags the smoothed value by well under 0.1 dB.
        EXPECT_NEAR (ride.autoLevel.gainDb(), expected, 0.1) << tau;
    }
    EXPECT_NEAR (20.0 * std::log10 (ride.run (0.1)), ride.autoLevel.gainDb(), 0.05);
}

TEST (AutoLevel, ridesDownFasterThanUp)
{
    Ride ride (true, -14.0f, 3.0f);
    ride.setLoudness (-8.0);
    ride.run (1.3 + 0.9);
    EXPECT_NEAR (ride.autoLevel.smoothedDb(), -3.0 * (1.0 - std::exp (-1.0 / 0.9)), 1e-3);
}

TEST (AutoLevel, gateHoldsTheGainBelowMinus50Lufs)
{
    // Quiet from the start: the gain never moves.
    {
        Ride ride (true);
        ride.setLoudness (-60.0);
        ride.run (4.0);
        EXPECT_TRUE (ride.autoLevel.gateHolding());
        EXPECT_EQ (ride.autoLevel.gainDb(), 0.0f);
    }
    // After a ride, a quiet passage holds the gain reached so far.
    {
        Ride ride (true);
        ride.setLoudness (-20.0);
        ride.run (3.0);
        ride.setLoudness (-70.0);
        ride.run (3.0);
        ASSERT_TRUE (ride.autoLevel.gateHolding());
        const float held = ride.autoLevel.gainDb();
        EXPECT_GT (held, 1.0f);
        ride.run (2.0);
        EXPECT_TRUE (ride.autoLevel.gateHolding());
        EXPECT_FLOAT_EQ (ride.autoLevel.gainDb(), held);
    }
}

TEST (AutoLevel, offIsUnityButKeepsMeasuring)
{
    Ride ride (true);
    ride.setLoudness (-20.0);
    ride.run (4.0);
    ASSERT_GT (ride.autoLevel.gainDb(), 1.0f);

    ride.autoLevel.configure (settings (false));
    EXPECT_EQ (ride.autoLevel.gainDb(), 0.0f);
    EXPECT_EQ (ride.autoLevel.smoothedDb(), 0.0f);
    EXPECT_EQ (ride.run (0.5), 1.0); // bit-identical pass-through
    EXPECT_NEAR (ride.autoLevel.loudnessLufs(), -20.0, 0.01);

    // Switching on again starts from unity and uses the window measured meanwhile.
    ride.autoLevel.configure (settings (true));
    ride.run (0.1);
    EXPECT_FALSE (ride.autoLevel.gateHolding());
    EXPECT_GT (ride.autoLevel.smoothedDb(), 0.0f);
}
