// Repaints the editor for each view, scale and kind of repaint: the whole window, or what a refresh tick redraws.
// Under callgrind only countedRepaints() is collected (scripts/count-repaints), after two warm-up repaints that
// fill the glyph and image caches, and each case is dumped on its own.
#include "plugin/VelmoraCorvaneProcessor.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace
{
// Enough repaints that the per-repaint figure is steady.
constexpr int kRepaints = 10;

struct Case
{
    const char* name;
    bool detail;
    float scale;
    bool tick; // what a tick redraws, else the whole window
};

constexpr Case cases[] = {
    { "compact whole", false, 1.0f, false }, { "compact whole 200 %", false, 2.0f, false },
    { "detail whole", true, 1.0f, false },   { "detail whole 200 %", true, 2.0f, false },
    { "compact tick", false, 1.0f, true },   { "compact tick 200 %", false, 2.0f, true },
    { "detail tick", true, 1.0f, true },     { "detail tick 200 %", true, 2.0f, true },
};

// Typical readings, so every bar and figure has something to draw; `step` moves them a little per tick.
TelemetryRecord readings (int step)
{
    const auto wobble = 0.3f * (float) (step % 7);
    TelemetryRecord t;
    t.inPeakDb[0] = -6.0f - wobble;
    t.inPeakDb[1] = -8.0f + wobble;
    t.outPeakDb[0] = -1.2f - wobble;
    t.outPeakDb[1] = -1.5f - wobble;
    t.inMomentaryLufs = -16.0f + wobble;
    t.outMomentaryLufs = -11.0f + wobble;
    t.inShortTermLufs = -16.5f;
    t.outShortTermLufs = -11.5f + wobble;
    t.compGrDb = 2.4f + wobble;
    t.limGrDb = 1.1f + wobble;
    t.alGainDb = 0.8f - wobble;
    t.crestDb = 9.0f + wobble;
    return t;
}
} // namespace

// The only code callgrind counts: the repaints themselves, into a software image.
__attribute__ ((noinline)) void countedRepaints (VelmoraCorvaneEditor& editor, juce::Image& image, bool tick)
{
    for (int i = 0; i < kRepaints; ++i)
    {
        editor.processorRef.telemetry.store (readings (i));
        editor.refreshDisplay();
        juce::Graphics g (image);
        if (tick)
            g.reduceClipRegion (editor.getLastTickAreas());
        editor.paintEntireComponent (g, true);
    }
}

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--list")
    {
        for (const auto& c : cases)
            std::printf ("%d\t%s\n", kRepaints, c.name);
        return 0;
    }
    if (! mode.empty())
    {
        std::fprintf (stderr, "usage: corvane-count-repaints [--list]\n"
                              "  (no option)  run every case, for callgrind: one dump per case, in --list order\n"
                              "  --list       print each case as: repaints<TAB>name\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& c : cases)
    {
        VelmoraCorvaneProcessor processor;
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);

        VelmoraCorvaneEditor editor (processor);
        editor.showAtScale (c.scale);
        editor.setDetailView (c.detail);
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        for (int warmUp = 0; warmUp < 2; ++warmUp)
        {
            editor.refreshDisplay();
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        countedRepaints (editor, image, c.tick);
        CALLGRIND_DUMP_STATS_AT (c.name);
    }
    return 0;
}
