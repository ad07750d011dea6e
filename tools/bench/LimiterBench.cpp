// Cost of the limiter per true-peak mode (inside the engine with the other stages off, compare with
// engineStagesOff, and on its own), and the overshoot its output keeps between the samples.
#include "EngineBench.h"

#include "DemoProgramme.h"
#include "dsp/math/LevelMath.h"
#include "dsp/StageSettings.h"
#include "support/ShippedSettings.h"
#include "support/TortureSignals.h"
#include "support/TruePeak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
const char* const kModeNames[] = { "OFF", "2x", "4x" };

EngineSettings withTruePeakMode (EngineSettings s, int truePeakMode)
{
    s.limOn = true;
    s.limTruePeak = truePeakMode;
    return s;
}

void engineLimiterOnly (benchmark::State& state, int truePeakMode)
{
    auto s = shipped::defaults();
    s.deClip = s.deqOn = s.alOn = s.compOn = false;
    runEngine (state, 48000.0, withTruePeakMode (s, truePeakMode));
}

// The stage alone over the demo programme at the plug-in's defaults.
void limiterAlone (benchmark::State& state, int truePeakMode)
{
    runStageAlone<Limiter> (state, makeDemoProgramme (kStageBenchRate, kBenchSeconds),
                            limiterSettings (withTruePeakMode (shipped::defaults(), truePeakMode), 0.0f));
    state.SetLabel (kModeNames[truePeakMode]);
}

struct LimiterResult
{
    double truePeakDb; // libebur128: 4x oversampled below 96 kHz, 2x at 96 kHz
    double samplePeakDb;
};

LimiterResult runLimiter (const torture::Signal& signal, const EngineSettings& settings, double fs)
{
    const auto out = torture::throughLimiter (signal, settings, fs);
    return { truepeak::truePeakDb (out.left, out.right, fs),
             LevelMath::amplitudeToDbInDouble (std::max (1.0e-12f, dsptest::peakOf (out.left, out.right))) };
}

// Per signal and true-peak mode at the plug-in's defaults: the output's true peak with the safety clip on,
// and how far the gain alone (clip off) lets the samples pass the ceiling.
void printDefaultsTable()
{
    const auto defaults = shipped::defaults();
    std::printf ("\nLimiter output at the plug-in's defaults (ceiling %.2f dBFS, LF-Attack %.0f %%)\n",
                 defaults.limCeiling, 100.0 * defaults.limLfAttack);
    std::printf ("%-6s %-24s %21s   %28s\n", "", "", "true peak dBTP, clip on", "sample peak over ceiling, clip off");
    std::printf ("%-6s %-24s %7s %7s %7s   %9s %9s %9s\n", "rate", "signal", "OFF", "2x", "4x", "OFF", "2x", "4x");
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& sig : torture::ceilingSet (fs))
        {
            double truePeak[3], over[3];
            for (int mode = 0; mode < 3; ++mode)
            {
                auto settings = withTruePeakMode (defaults, mode);
                truePeak[mode] = runLimiter (sig, settings, fs).truePeakDb;
                settings.limSafeClip = false;
                over[mode] = runLimiter (sig, settings, fs).samplePeakDb - settings.limCeiling;
            }
            std::printf ("%-6.0f %-24s %+7.2f %+7.2f %+7.2f   %+9.2f %+9.2f %+9.2f\n", fs, sig.name.c_str(),
                         truePeak[0], truePeak[1], truePeak[2], over[0], over[1], over[2]);
        }
}

// The defaults and every factory preset in its own true-peak mode, worst case over the steady sines and over
// programme (noise and the loud programme), 48 kHz.
void printPresetTable()
{
    constexpr double fs = 48000.0;
    const auto signals = torture::ceilingSet (fs);
    std::printf (
        "\nLimiter output per shipped setting at 48 kHz, worst over the signals of each kind (dB above the ceiling)\n");
    std::printf ("%-18s %5s %6s   %21s   %21s\n", "", "", "", "steady sines", "noise and programme");
    std::printf ("%-18s %5s %6s   %10s %10s   %10s %10s\n", "setting", "TP", "LF-Att", "TP clip on", "clip off",
                 "TP clip on", "clip off");
    for (const auto& [name, shippedSettings] : shipped::defaultsAndPresets())
    {
        double steady[2] = { -99.0, -99.0 }, programme[2] = { -99.0, -99.0 };
        for (const auto& sig : signals)
        {
            const bool isSteady = sig.name.rfind ("sine", 0) == 0;
            const bool isProgramme = sig.name.rfind ("noise", 0) == 0 || sig.name.rfind ("programme", 0) == 0;
            if (! isSteady && ! isProgramme)
                continue;
            auto settings = shippedSettings;
            const double clipOn = runLimiter (sig, settings, fs).truePeakDb - settings.limCeiling;
            settings.limSafeClip = false;
            const double clipOff = runLimiter (sig, settings, fs).samplePeakDb - settings.limCeiling;
            double* worst = isSteady ? steady : programme;
            worst[0] = std::max (worst[0], clipOn);
            worst[1] = std::max (worst[1], clipOff);
        }
        std::printf ("%-18s %5s %5.0f%%   %+10.2f %+10.2f   %+10.2f %+10.2f\n", name.c_str(),
                     kModeNames[shippedSettings.limTruePeak], 100.0 * shippedSettings.limLfAttack, steady[0], steady[1],
                     programme[0], programme[1]);
    }
}

// Printed once; the time is incidental.
void limiterTruePeakOvershoot (benchmark::State& state)
{
    static bool printed = false; // once, also when the run is repeated
    for (auto _ : state)
    {
        if (printed)
            continue;
        printed = true;
        printDefaultsTable();
        printPresetTable();
        std::printf ("\n");
        std::fflush (stdout);
    }
}
} // namespace

BENCHMARK_CAPTURE (engineLimiterOnly, OFF, 0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineLimiterOnly, 2x, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineLimiterOnly, 4x, 2)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (limiterAlone, OFF, 0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (limiterAlone, 2x, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (limiterAlone, 4x, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (limiterTruePeakOvershoot)->Iterations (1)->Unit (benchmark::kMillisecond);
