// The safety clip is the limiter's last resort: it bends only what the limiter's gain missed. Audio the limiter
// handles (a steady limited sine) leaves the clip untouched, so it stays as clean as with the clip off and the
// "Ceiling hit" reading stays at zero; a transient that outruns a slow attack is clamped and shows up there.
// All through the real processor, at the defaults and in every factory preset that ships with the clip on.
#include "support/DspTestSupport.h"
#include "support/ProcessorDriver.h"
#include "support/ShippedSettings.h"
#include "support/TortureSignals.h"
#include "support/TruePeak.h"
#include "support/IdealReconstruction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// One second to settle, one to measure: a whole number of periods of 1, 9 and 15 kHz at 48 kHz, so the
// fundamental and its products fall exactly on the analysis frequencies.
constexpr int kSettleSamples = 48000;
constexpr int kMeasureSamples = 48000;
// A limited sine in float carries rounding noise near -145 dB; below -130 dB two runs differ by rounding alone.
constexpr double kRoundingFloorDb = -130.0;

// The shipped settings with the clip on: the defaults (index -1) and the presets that keep it.
std::vector<std::pair<int, shipped::NamedSettings>> shippedWithTheClipOn()
{
    std::vector<std::pair<int, shipped::NamedSettings>> cases;
    const auto all = shipped::defaultsAndPresets();
    for (int i = 0; i < (int) all.size(); ++i)
        if (all[(size_t) i].settings.limSafeClip)
            cases.push_back ({ i - 1, all[(size_t) i] });
    return cases;
}

// A processor at a shipped setting, with the stages ahead of the limiter and the Auto-Handoff off, so the
// limiter's reduction follows from the input level alone.
std::unique_ptr<VelmoraCorvaneProcessor> limiterOnly (int preset, bool safeClip)
{
    auto p = std::make_unique<VelmoraCorvaneProcessor>();
    if (preset >= 0)
        p->applyFactoryPreset (preset);
    for (const char* id : { "deClip", "deqOn", "alOn", "compOn", "autoHandoff" })
        driver::setParameter (*p, id, 0.0f);
    driver::setParameter (*p, "limSafeClip", safeClip ? 1.0f : 0.0f);
    p->prepareToPlay (kRate, kBlock);
    return p;
}

// The sine amplitude the limiter reduces by `reductionDb`: it aims at the lower of the ceiling (less the output
// trim) and the threshold.
double amplitudeFor (const EngineSettings& s, double reductionDb)
{
    const double aimDb = std::min<double> (s.limCeiling - s.limOutput, s.limThreshold + s.limVernier);
    return dsptest::dbToGain (aimDb + reductionDb);
}

struct SineRun
{
    std::vector<float> output;  // left channel, the measured second
    float limGrDb = 0.0f;       // at the end
    float largestClipDb = 0.0f; // the largest safety-clip reading over the measured second
};

SineRun runSine (VelmoraCorvaneProcessor& p, double frequency, double amplitude)
{
    const int length = kSettleSamples + kMeasureSamples;
    auto left = dsptest::sine (length, frequency, kRate, amplitude);
    auto right = left;
    SineRun run;
    int processed = 0;
    driver::processInBlocks (p, left, right, kBlock,
                             [&]
                             {
                                 processed += kBlock;
                                 if (processed > kSettleSamples)
                                     run.largestClipDb = std::max (run.largestClipDb, p.telemetry.load().safetyClipDb);
                             });
    run.output.assign (left.begin() + kSettleSamples, left.end());
    run.limGrDb = p.telemetry.load().limGrDb;
    return run;
}

// The complex amplitude of `frequency` in x, over a whole number of its periods.
std::complex<double> amplitudeAt (const std::vector<float>& x, double frequency, double rate = kRate)
{
    std::complex<double> sum;
    for (size_t i = 0; i < x.size(); ++i)
        sum += double (x[i]) * std::polar (1.0, -2.0 * dsptest::kPi * frequency * double (i) / rate);
    return sum * (2.0 / double (x.size()));
}

// THD+N: everything but the fundamental, relative to the fundamental, in dB.
double thdPlusNoiseDb (const std::vector<float>& x, double frequency)
{
    const auto fundamental = amplitudeAt (x, frequency);
    double residual = 0.0, signal = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double w = 2.0 * dsptest::kPi * frequency * double (i) / kRate;
        const double f = fundamental.real() * std::cos (w) - fundamental.imag() * std::sin (w);
        residual += (x[i] - f) * (x[i] - f);
        signal += f * f;
    }
    return 10.0 * std::log10 (std::max (1.0e-30, residual) / signal);
}

// The largest harmonic that folds back below Nyquist, relative to the fundamental, in dB.
double largestFoldedProductDb (const std::vector<float>& x, double frequency, double rate = kRate)
{
    const double fundamental = std::abs (amplitudeAt (x, frequency, rate));
    double largest = 0.0;
    for (int harmonic = 2; harmonic <= 25; ++harmonic)
    {
        const double f = harmonic * frequency;
        if (f <= rate / 2.0)
            continue;
        const double folded = std::abs (f - rate * std::round (f / rate));
        if (folded < 1.0 || std::abs (folded - frequency) < 1.0)
            continue;
        largest = std::max (largest, std::abs (amplitudeAt (x, folded, rate)));
    }
    return 20.0 * std::log10 (std::max (1.0e-15, largest) / fundamental);
}
} // namespace

// A steady sine limited by 3 and 8 dB: the clip on changes nothing the clip off would not, its reading stays
// at zero ("Ceiling hit" reads 0.00), and a 9 or 15 kHz sine folds nothing back below Nyquist.
TEST (SafetyClip, LeavesAudioTheLimiterHandlesUntouched)
{
    struct Case
    {
        double frequency, reductionDb;
    };
    const Case cases[] = { { 1000.0, 3.0 }, { 1000.0, 8.0 }, { 9000.0, 3.0 }, { 15000.0, 3.0 } };
    for (const auto& [preset, shippedSetting] : shippedWithTheClipOn())
        for (const auto& c : cases)
        {
            const auto where = shippedSetting.name + ", " + std::to_string (int (c.frequency)) + " Hz limited by "
                               + std::to_string (int (c.reductionDb)) + " dB";
            const double amplitude = amplitudeFor (shippedSetting.settings, c.reductionDb);
            const auto on = runSine (*limiterOnly (preset, true), c.frequency, amplitude);
            const auto off = runSine (*limiterOnly (preset, false), c.frequency, amplitude);
            ASSERT_NEAR (on.limGrDb, c.reductionDb, 0.5) << where;

            const double thdOn = thdPlusNoiseDb (on.output, c.frequency);
            const double thdOff = thdPlusNoiseDb (off.output, c.frequency);
            EXPECT_LE (thdOn, std::max (thdOff, kRoundingFloorDb) + 3.0)
                << where << ": THD+N clip on " << thdOn << " dB, off " << thdOff;
            EXPECT_LT (on.largestClipDb, 0.005f) << where;
            if (c.frequency > 5000.0)
                EXPECT_LT (largestFoldedProductDb (on.output, c.frequency), -120.0) << where;
        }
}

// Whatever the programme, the samples never pass the ceiling with the clip on, in every shipped setting that
// keeps it, through the whole chain.
TEST (SafetyClip, HoldsTheSampleCeilingInEveryShippedSetting)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        const auto signals = torture::ceilingSet (fs);
        for (const auto& [preset, shippedSetting] : shippedWithTheClipOn())
            for (const auto& signal : signals)
            {
                VelmoraCorvaneProcessor p;
                if (preset >= 0)
                    p.applyFactoryPreset (preset);
                p.prepareToPlay (fs, kBlock);
                auto left = signal.left, right = signal.right;
                driver::processInBlocks (p, left, right, kBlock, [] {});
                const float ceiling = dsptest::dbToGain (shippedSetting.settings.limCeiling);
                EXPECT_LE (dsptest::peakOf (left, right), ceiling)
                    << shippedSetting.name << ", " << signal.name << " at " << fs << " Hz";
            }
    }
}

// A burst that outruns a slow attack (7 ms per 10 dB against the 2 ms look-ahead) is what the clip is for: it
// holds the ceiling and the reading shows how deep it had to bend.
TEST (SafetyClip, CatchesATransientThatOutrunsASlowAttack)
{
    auto p = limiterOnly (-1, true);
    driver::setParameter (*p, "limAttack", 7.0f);
    driver::setParameter (*p, "limCeiling", -3.0f);
    driver::setParameter (*p, "limTruePeak", 0.0f);

    // 100 ms of silence, then a 1 kHz burst 10 dB over the ceiling.
    const int silence = 4800;
    auto left = dsptest::sine (9600, 1000.0, kRate, dsptest::dbToGain (-3.0 + 10.0));
    std::fill (left.begin(), left.begin() + silence, 0.0f);
    auto right = left;
    float largestClipDb = 0.0f;
    driver::processInBlocks (*p, left, right, kBlock,
                             [&] { largestClipDb = std::max (largestClipDb, p->telemetry.load().safetyClipDb); });
    EXPECT_GT (largestClipDb, 1.0f);
    EXPECT_LE (dsptest::peakOf (left, right), dsptest::dbToGain (-3.0));
}

// A 12 kHz sine at +3 dBFS in 2x mode: at 48 kHz it is a quarter of the rate, and with its peaks midway between
// samples the detector's points read them 0.7 dB low, so the gain alone leaves inter-sample peaks over the
// ceiling. The guard takes them down with a steady dip, not by bending single samples: the output's true peak stays
// under the ceiling (libebur128 over the whole output, onset included; the ideal reconstruction once settled), it
// folds nothing back above -90 dB, and "Ceiling hit" shows the guard's work. At 44.1, 48 and 96 kHz, at the
// defaults.
TEST (SafetyClip, GuardKeepsAnUnderreadHighToneUnderTheCeilingCleanly)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        auto p = std::make_unique<VelmoraCorvaneProcessor>();
        for (const char* id : { "deClip", "deqOn", "alOn", "compOn", "autoHandoff" })
            driver::setParameter (*p, id, 0.0f);
        p->prepareToPlay (fs, kBlock);
        const int length = int (fs); // a whole number of 12 kHz periods at each rate
        auto left = dsptest::sine (length, 12000.0, fs, dsptest::dbToGain (3.0), dsptest::kPi / 4.0);
        auto right = left;
        driver::processInBlocks (*p, left, right, kBlock, [] {});
        const double ceiling = shipped::defaults().limCeiling;
        const auto where = std::to_string (int (fs)) + " Hz";
        EXPECT_LE (truepeak::truePeakDb (left, right, fs), ceiling) << where;
        EXPECT_LE (ideal::peakDb (left, right, length / 2), ceiling + 0.1) << where;
        const std::vector<float> settled (left.begin() + length / 2, left.end());
        EXPECT_LT (largestFoldedProductDb (settled, 12000.0, fs), -90.0) << where;
        if (fs == 48000.0)
            EXPECT_GT (p->telemetry.load().safetyClipDb, 0.5f) << where << ": the guard's work shows as Ceiling hit";
    }
}
