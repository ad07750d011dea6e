// What the README promises about true peak at the shipped settings, measured: the whole chain of the real
// processor at the defaults (2x and 4x, and with the fastest and a slow attack), in every factory preset, and at
// the defaults with true-peak detection off, at 44.1, 48 and 96 kHz, over full-scale sines, the demo programme and
// loud programmes of several shapes. The output's true peak is measured by libebur128 (as a BS.1770-4 delivery
// check reads it) and, on the sines and on programmes with nothing above 20 kHz, by an ideal reconstruction;
// never by the limiter's own estimators. The figures are read from the README's table, so the README states
// exactly what this test holds it to: every figure is the worst case rounded up to 0.1 dB.
#include "DemoProgramme.h"
#include "support/IdealReconstruction.h"
#include "support/ProcessorDriver.h"
#include "support/ShippedSettings.h"
#include "support/TortureSignals.h"
#include "support/TruePeak.h"

#include "plugin/FactoryPresets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace
{
constexpr int kBlock = 512;
// The figures are worst cases rounded up to 0.1 dB; a little more slack below keeps them honest without
// making them fragile.
constexpr double kFigureStep = 0.1;
constexpr double kSlack = 0.02;
// The ideal reconstruction judges what lies below this.
constexpr double kBandLimitHz = 20000.0;
constexpr double kNotMeasured = -99.0;

enum Kind
{
    sines,
    programme,
    reconstructed, // the sines and the band-limited programmes, by the ideal reconstruction
    numKinds
};

struct Setting
{
    std::string name;
    int preset = -1;        // -1: the plug-in as constructed
    int truePeakMode = -1;  // -1: as shipped
    float attackMs = -1.0f; // negative: as shipped
};

std::vector<Setting> settingsMeasured()
{
    std::vector<Setting> settings{ { "Default settings" },
                                   { "Default settings", -1, 2 },
                                   { "Default settings, attack 0.02 ms", -1, -1, 0.02f },
                                   { "Default settings, attack 7 ms", -1, -1, 7.0f },
                                   { "Default settings", -1, 0 } };
    for (int i = 0; i < kNumFactoryPresets; ++i)
        settings.push_back ({ factoryPresetName (i), i });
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
    bool bandLimited; // nothing above 20 kHz: the ideal reconstruction judges it too
    torture::Signal audio;
};

// A programme through the low-pass that leaves nothing above 20 kHz, at +6 dBFS sample peak again.
torture::Signal bandLimitedCopy (const torture::Signal& s, double fs)
{
    torture::Signal copy{ s.name + ", band-limited", ideal::bandLimited (s.left, fs),
                          ideal::bandLimited (s.right, fs) };
    const float gain = dsptest::dbToGain (6.0) / dsptest::peakOf (copy.left, copy.right);
    for (auto* channel : { &copy.left, &copy.right })
        for (auto& x : *channel)
            x *= gain;
    return copy;
}

std::vector<Signal> signalsAt (double fs)
{
    std::vector<Signal> signals;
    // A sine above 20 kHz is Nyquist's business: a converter's reconstruction filter takes it out, and only the
    // meter judges it.
    for (auto& s : torture::makeSet (fs))
        if (s.frequency > 0.0)
            signals.push_back ({ sines, s.frequency < kBandLimitHz, std::move (s) });
    const auto demo = makeDemoProgramme (fs, 10.0);
    const torture::Signal demoSignal{ "demo programme",
                                      { demo.getReadPointer (0), demo.getReadPointer (0) + demo.getNumSamples() },
                                      { demo.getReadPointer (1), demo.getReadPointer (1) + demo.getNumSamples() } };
    signals.push_back ({ programme, false, demoSignal });
    for (const auto& shape : loudProgrammes())
        signals.push_back ({ programme, false, torture::loudProgramme (fs, shape) });
    signals.push_back ({ programme, false, torture::hardClippedMix (fs) });
    signals.push_back ({ programme, false, torture::trebleNoiseWithSweep (fs) });
    const auto bass = torture::bassLine (fs);
    signals.push_back ({ programme, false, bass });

    signals.push_back ({ programme, true, bandLimitedCopy (demoSignal, fs) });
    signals.push_back ({ programme, true, bandLimitedCopy (bass, fs) });
    signals.push_back ({ programme, true, bandLimitedCopy (torture::loudProgramme (fs, loudProgrammes()[1]), fs) });
    return signals;
}

// A signal through the whole chain of the real processor at a setting.
struct Output
{
    std::vector<float> left, right;
    double ceiling = 0.0;
    long reconstructedFrom = 0; // where the ideal reconstruction starts to judge; -1 where it does not
};

Output processed (const Setting& setting, const Signal& signal, double fs)
{
    VelmoraCorvaneProcessor p;
    if (setting.preset >= 0)
        p.applyFactoryPreset (setting.preset);
    if (setting.truePeakMode >= 0)
        driver::setParameter (p, "limTruePeak", float (setting.truePeakMode));
    if (setting.attackMs >= 0.0f)
        driver::setParameter (p, "limAttack", setting.attackMs);
    p.prepareToPlay (fs, kBlock);
    Output out{ signal.audio.left, signal.audio.right };
    driver::processInBlocks (p, out.left, out.right, kBlock, [] {});
    const auto settings = makeEngineSettings (p.parameters);
    out.ceiling = settings.limCeiling;
    // A sine starts abruptly, with energy up to Nyquist for a few milliseconds: it is judged from 10 ms after it
    // comes out. The De-Clipper takes a full-scale sine for clipped and repairs its peaks, which leaves it far from
    // band-limited; there the meter alone judges.
    out.reconstructedFrom = signal.kind == sines ? p.getLatencySamples() + long (0.01 * fs) : 0;
    if (! signal.bandLimited || (signal.kind == sines && settings.deClip))
        out.reconstructedFrom = -1;
    return out;
}

struct Measured
{
    double meterOverDb = 0.0;          // libebur128's true peak over the ceiling
    double idealOverDb = kNotMeasured; // the ideal reconstruction's, where it judges
};

Measured truePeakOverCeiling (const Output& out, double fs)
{
    Measured m;
    m.meterOverDb = truepeak::truePeakDb (out.left, out.right, fs) - out.ceiling;
    if (out.reconstructedFrom >= 0)
        m.idealOverDb = ideal::peakDb (out.left, out.right, out.reconstructedFrom) - out.ceiling;
    return m;
}

int truePeakModeOf (const Setting& s)
{
    if (s.truePeakMode >= 0)
        return s.truePeakMode;
    return s.preset < 0 ? shipped::defaults().limTruePeak : shipped::preset (s.preset).limTruePeak;
}

std::string rowName (const Setting& s)
{
    const int mode = truePeakModeOf (s);
    return s.name + " | " + (mode == 2 ? "4x" : mode == 1 ? "2x" : "off");
}

// The README's table under "True peak at the shipped settings": setting and mode to the three figures.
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
        if (cells.size() == 5 && (cells[2][0] == '+' || cells[2][0] == '-'))
            figures[cells[0] + " | " + cells[1]] = { std::stod (cells[2]), std::stod (cells[3]), std::stod (cells[4]) };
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
    const auto settings = settingsMeasured();
    std::vector<std::array<double, numKinds>> worst (settings.size(), { kNotMeasured, kNotMeasured, kNotMeasured });
    std::vector<std::array<std::string, numKinds>> where (settings.size());
    std::mutex noting;
    const auto note = [&] (size_t i, int kind, double over, const std::string& what)
    {
        const std::lock_guard<std::mutex> lock (noting);
        if (over > worst[i][(size_t) kind])
        {
            worst[i][(size_t) kind] = over;
            where[i][(size_t) kind] = what;
        }
    };
    // The processor runs here, as on a host's thread; the measuring of each output (the slower part) runs on a
    // thread of its own while the next output is made.
    std::deque<std::future<void>> measuring;
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& signal : signalsAt (fs))
            for (size_t i = 0; i < settings.size(); ++i)
            {
                auto out = std::make_shared<Output> (processed (settings[i], signal, fs));
                const auto what = signal.audio.name + " at " + std::to_string (int (fs)) + " Hz";
                const Kind kind = signal.kind;
                measuring.push_back (std::async (std::launch::async,
                                                 [&note, out, fs, i, kind, what]
                                                 {
                                                     const auto m = truePeakOverCeiling (*out, fs);
                                                     note (i, kind, m.meterOverDb, what);
                                                     note (i, reconstructed, m.idealOverDb, what);
                                                 }));
                while (measuring.size() > 2)
                {
                    measuring.front().get();
                    measuring.pop_front();
                }
            }
    for (auto& m : measuring)
        m.get();

    const auto stated = readmeFigures();
    std::ostringstream table, worstCases;
    worstCases.setf (std::ios::fixed);
    worstCases.precision (3);
    for (size_t i = 0; i < settings.size(); ++i)
    {
        const auto name = rowName (settings[i]);
        table << "| " << name << " | " << figure (worst[i][sines]) << " | " << figure (worst[i][programme]) << " | "
              << figure (worst[i][reconstructed]) << " |\n";
        for (int kind = 0; kind < numKinds; ++kind)
            worstCases << name
                       << (kind == sines       ? ", sines: "
                           : kind == programme ? ", programme: "
                                               : ", reconstructed: ")
                       << worst[i][(size_t) kind] << " dB, " << where[i][(size_t) kind] << "\n";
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
    std::cout << "Measured, in the README's form:\n" << table.str() << "The worst cases:\n" << worstCases.str();
}
