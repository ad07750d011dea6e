// Drives the engine over 10 s of the demo programme at 48 kHz for each shipped setting: the defaults, every
// factory preset, 4x true peak, every stage off and the defaults in 32-sample blocks. Under callgrind only
// countedProcessing() is collected (scripts/count-instructions), so setup and synthesis are not counted; each
// case is dumped on its own. Without callgrind it can write the outputs, or compare them with ones written by
// another build and report the largest sample difference.
#include "DemoProgramme.h"
#include "dsp/DynamicsEngine.h"
#include "dsp/math/LevelMath.h"
#include "plugin/EngineSettingsSource.h"
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

// The only code callgrind counts: the engine over the whole programme, block by block, in place.
__attribute__ ((noinline)) void countedProcessing (DynamicsEngine& engine, const EngineSettings& settings, float* left,
                                                   float* right, int length, int block)
{
    for (int start = 0; start < length; start += block)
        engine.processBlock (settings, left + start, right + start, std::min (block, length - start));
}

namespace
{
constexpr double kRate = 48000.0;
constexpr double kSeconds = 10.0;

struct Case
{
    std::string name;
    EngineSettings settings;
    int block = 512;
};

// The largest difference from the reference in dBFS, or that there is none.
std::string differenceText (float largestDifference)
{
    if (largestDifference > 0.0f)
        return (juce::String (LevelMath::amplitudeToDbInDouble (largestDifference), 1) + " dBFS").toStdString();
    return "0 (bit-exact)";
}

EngineSettings shippedSettings (int presetIndex)
{
    VelmoraCorvaneProcessor processor;
    if (presetIndex >= 0)
        processor.applyFactoryPreset (presetIndex);
    return makeEngineSettings (processor.parameters);
}

std::vector<Case> makeCases()
{
    std::vector<Case> cases;
    const auto defaults = shippedSettings (-1);
    cases.push_back ({ "defaults", defaults });
    for (int i = 0; i < kNumFactoryPresets; ++i)
        cases.push_back (
            { std::string ("preset ") + std::to_string (i) + " " + factoryPresetName (i), shippedSettings (i) });
    auto fourTimes = defaults;
    fourTimes.limTruePeak = 2;
    cases.push_back ({ "defaults, 4x true peak", fourTimes });
    auto off = defaults;
    off.deClip = off.deqOn = off.alOn = off.compOn = off.limOn = false;
    cases.push_back ({ "every stage off", off });
    cases.push_back ({ "defaults, 32-sample blocks", defaults, 32 });
    return cases;
}

void render (const Case& c, const juce::AudioBuffer<float>& programme, juce::AudioBuffer<float>& out)
{
    out.makeCopyOf (programme, true);
    DynamicsEngine engine;
    engine.prepareToPlay (kRate);
    // As in the plug-in's audio callback.
    juce::ScopedNoDenormals noDenormals;
    countedProcessing (engine, c.settings, out.getWritePointer (0), out.getWritePointer (1), out.getNumSamples(),
                       c.block);
}

std::string fileFor (const std::string& dir, size_t index)
{
    return dir + "/case" + std::to_string (index) + ".f32";
}

bool writeRaw (const std::string& path, const juce::AudioBuffer<float>& b)
{
    std::ofstream f (path, std::ios::binary);
    for (int ch = 0; ch < 2; ++ch)
        f.write (reinterpret_cast<const char*> (b.getReadPointer (ch)),
                 std::streamsize (sizeof (float) * (size_t) b.getNumSamples()));
    return bool (f);
}

bool readRaw (const std::string& path, juce::AudioBuffer<float>& b)
{
    std::ifstream f (path, std::ios::binary);
    for (int ch = 0; ch < 2; ++ch)
        f.read (reinterpret_cast<char*> (b.getWritePointer (ch)),
                std::streamsize (sizeof (float) * (size_t) b.getNumSamples()));
    return bool (f);
}

int usage()
{
    std::fprintf (stderr, "usage: corvane-count [--list | --case N | --write DIR | --compare DIR]\n"
                          "  (no option)    run every case, for callgrind: one dump per case, in --list order\n"
                          "  --case N       run case N (from 0, in --list order) alone\n"
                          "  --list         print each case as: frames<TAB>name\n"
                          "  --write DIR    write every case's output to DIR\n"
                          "  --compare DIR  compare every case's output with DIR's, largest difference in dBFS\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string dir = argc > 2 ? argv[2] : "";
    if (! (mode.empty() || mode == "--list"
           || (! dir.empty() && (mode == "--case" || mode == "--write" || mode == "--compare"))))
        return usage();

    // The processor has a message-thread timer; this thread plays the message thread.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cases = makeCases();
    const auto programme = makeDemoProgramme (kRate, kSeconds);

    if (mode == "--list")
    {
        for (const auto& c : cases)
            std::printf ("%d\t%s\n", programme.getNumSamples(), c.name.c_str());
        return 0;
    }

    juce::AudioBuffer<float> out, reference (2, programme.getNumSamples());
    float largest = 0.0f;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        if (mode == "--case" && std::to_string (i) != dir)
            continue;
        render (cases[i], programme, out);
        // Under callgrind each case's count goes to a dump of its own; elsewhere this does nothing.
        CALLGRIND_DUMP_STATS_AT (cases[i].name.c_str());
        if (mode == "--write" && ! writeRaw (fileFor (dir, i), out))
        {
            std::fprintf (stderr, "cannot write %s\n", fileFor (dir, i).c_str());
            return 1;
        }
        if (mode == "--compare")
        {
            if (! readRaw (fileFor (dir, i), reference))
            {
                std::fprintf (stderr, "cannot read %s\n", fileFor (dir, i).c_str());
                return 1;
            }
            float diff = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < out.getNumSamples(); ++s)
                    diff = std::max (diff, std::abs (out.getSample (ch, s) - reference.getSample (ch, s)));
            largest = std::max (largest, diff);
            std::printf ("%-40s max |diff| %s\n", cases[i].name.c_str(), differenceText (diff).c_str());
        }
    }
    if (mode == "--compare")
        std::printf ("%-40s max |diff| %s\n", "all cases", differenceText (largest).c_str());
    return 0;
}
