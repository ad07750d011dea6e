// What the README promises about true peak at the shipped settings, measured: the whole chain of the real
// processor at the defaults (2x and 4x) and in every factory preset, at 44.1 and 48 kHz, over full-scale
// sines, the demo programme and loud programmes of several shapes. The output's true peak is measured by
// libebur128, not by the limiter's own detector. The figures are read from the README's table, so the
// README states exactly what this test holds it to: every figure is the worst case rounded up to 0.1 dB.
#include "DemoProgramme.h"
#include "support/ProcessorDriver.h"
#include "support/ShippedSettings.h"
#include "support/TortureSignals.h"
#include "support/TruePeak.h"

#include "plugin/FactoryPresets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
constexpr int kBlock = 512;
// The figures are worst cases rounded up to 0.1 dB; a little more slack below keeps them honest without
// making them fragile.
constexpr double kFigureStep = 0.1;
constexpr double kSlack = 0.02;

enum Kind
{
    sines,
    programme,
    numKinds
};

struct Setting
{
    std::string name;
    int preset;     // -1: the plug-in as constructed
    bool fourTimes; // the defaults with True Peak at 4x
};

std::vector<Setting> shippedSettings()
{
    std::vector<Setting> settings{ { "Default settings", -1, false }, { "Default settings", -1, true } };
    for (int i = 0; i < kNumFactoryPresets; ++i)
        settings.push_back ({ factoryPresetName (i), i, false });
    return settings;
}

// The loud programmes a new user tries, each at +6 dBFS sample peak: 30 s of noise, a 55 Hz tone and drum hits
// at -11.9 LUFS, as in the first report of the README's figures failing; then 6 s each of dense hits over heavy
// bass (-3.2 LUFS), sparse hits over a quiet bed (-11.7), hits whose click carries the peak (-12.9) and loud
// noise with no bass (+3.7, the lowest crest).
std::vector<torture::ProgrammeShape> loudProgrammes()
{
    const auto shape = [] (const char* name, double seconds, double hitPeriod, double noise, double bass, double hits,
                           double click = 0.5)
    {
        torture::ProgrammeShape s;
        s.name = name;
        s.seconds = seconds;
        s.hitPeriod = hitPeriod;
        s.noiseLevel = noise;
        s.toneLevel = bass;
        s.hitLevel = hits;
        s.clickLevel = click;
        s.peakDb = 6.0;
        s.normalise = true;
        return s;
    };
    return {
        shape ("30 s, hits every 250 ms", 30.0, 0.25, 0.17, 0.17, 0.35, 5.5),
        shape ("dense hits, heavy bass", 6.0, 0.125, 0.35, 0.9, 1.0),
        shape ("sparse hits, high crest", 6.0, 1.0, 0.05, 0.05, 1.0),
        shape ("clicks over a quiet bed", 6.0, 0.25, 0.1, 0.1, 0.5, 4.0),
        shape ("no bass, low crest", 6.0, 0.25, 0.9, 0.0, 0.5),
    };
}

struct Signal
{
    Kind kind;
    torture::Signal audio;
};

std::vector<Signal> signalsAt (double fs)
{
    std::vector<Signal> signals;
    for (auto& s : torture::makeSet (fs))
        if (s.name.rfind ("sine", 0) == 0)
            signals.push_back ({ sines, std::move (s) });
    const auto demo = makeDemoProgramme (fs, 10.0);
    signals.push_back ({ programme,
                         { "demo programme",
                           { demo.getReadPointer (0), demo.getReadPointer (0) + demo.getNumSamples() },
                           { demo.getReadPointer (1), demo.getReadPointer (1) + demo.getNumSamples() } } });
    for (const auto& shape : loudProgrammes())
        signals.push_back ({ programme, torture::loudProgramme (fs, shape) });
    return signals;
}

// The output's true peak above the ceiling, in dB, through the whole chain.
double truePeakOverCeiling (const Setting& setting, const torture::Signal& signal, double fs)
{
    VelmoraCorvaneProcessor p;
    if (setting.preset >= 0)
        p.applyFactoryPreset (setting.preset);
    if (setting.fourTimes)
        driver::setParameter (p, "limTruePeak", 2.0f);
    p.prepareToPlay (fs, kBlock);
    auto left = signal.left, right = signal.right;
    driver::processInBlocks (p, left, right, kBlock, [] {});
    return truepeak::truePeakDb (left, right, fs) - makeEngineSettings (p.parameters).limCeiling;
}

std::string rowName (const Setting& s, int truePeakMode)
{
    return s.name + " | " + (truePeakMode == 2 ? "4x" : truePeakMode == 1 ? "2x" : "off");
}

// The README's table under "True peak at the shipped settings": setting and mode to the two figures.
std::map<std::string, std::array<double, numKinds>> readmeFigures()
{
    std::ifstream readme (CORVANE_SOURCE_DIR "/README.md");
    std::map<std::string, std::array<double, numKinds>> figures;
    bool inSection = false;
    for (std::string line; std::getline (readme, line);)
    {
        if (line.rfind ("## ", 0) == 0)
            inSection = line == "## True peak at the shipped settings";
        if (! inSection || line.rfind ("| ", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::stringstream row (line.substr (2));
        for (std::string cell; std::getline (row, cell, '|');)
            cells.push_back (cell.substr (cell.find_first_not_of (' '),
                                          cell.find_last_not_of (' ') - cell.find_first_not_of (' ') + 1));
        if (cells.size() == 4 && (cells[2][0] == '+' || cells[2][0] == '-'))
            figures[cells[0] + " | " + cells[1]] = { std::stod (cells[2]), std::stod (cells[3]) };
    }
    return figures;
}

std::string figure (double db)
{
    std::ostringstream s;
    s.setf (std::ios::fixed);
    s.precision (1);
    const double rounded = std::ceil (db / kFigureStep - 1.0e-9) * kFigureStep + 0.0; // never "-0.0"
    s << (rounded >= 0.0 ? "+" : "") << rounded;
    return s.str();
}
} // namespace

TEST (TruePeakAtShippedSettings, TheReadmeFiguresHoldOnEverySignal)
{
    const auto settings = shippedSettings();
    std::vector<std::array<double, numKinds>> worst (settings.size(), { -99.0, -99.0 });
    std::vector<std::array<std::string, numKinds>> where (settings.size());
    for (double fs : { 44100.0, 48000.0 })
        for (const auto& signal : signalsAt (fs))
            for (size_t i = 0; i < settings.size(); ++i)
            {
                const double over = truePeakOverCeiling (settings[i], signal.audio, fs);
                if (over > worst[i][signal.kind])
                {
                    worst[i][signal.kind] = over;
                    where[i][signal.kind] = signal.audio.name + " at " + std::to_string (int (fs)) + " Hz";
                }
            }

    const auto stated = readmeFigures();
    std::ostringstream table;
    for (size_t i = 0; i < settings.size(); ++i)
    {
        const int mode = settings[i].fourTimes    ? 2
                         : settings[i].preset < 0 ? shipped::defaults().limTruePeak
                                                  : shipped::preset (settings[i].preset).limTruePeak;
        const auto name = rowName (settings[i], mode);
        table << "| " << name << " | " << figure (worst[i][sines]) << " | " << figure (worst[i][programme]) << " |\n";
        const auto row = stated.find (name);
        if (row == stated.end())
        {
            ADD_FAILURE() << "no README row for " << name;
            continue;
        }
        for (int kind = 0; kind < numKinds; ++kind)
        {
            const double promised = row->second[(size_t) kind];
            EXPECT_LE (worst[i][(size_t) kind], promised) << name << ": " << where[i][(size_t) kind];
            EXPECT_GT (worst[i][(size_t) kind], promised - kFigureStep - kSlack)
                << name << ": the README claims more overshoot than there is (worst " << worst[i][(size_t) kind]
                << " dB, " << where[i][(size_t) kind] << ")";
        }
    }
    if (HasFailure())
        std::cout << "Measured, in the README's form:\n" << table.str();
}
