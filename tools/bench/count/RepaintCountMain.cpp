// Repaints the editor for each view and scale: the whole window, what a refresh tick redraws, and two parts of a
// tick on their own, the meters and the history strip (with a new column each time). Under callgrind only
// countedRepaint() is collected (scripts/count-repaints), after two warm-up repaints that fill the glyph and
// image caches, and each case is dumped on its own.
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
// One column of the history's default 10 s window at 48 kHz: two spans of 600 samples.
constexpr int kColumnSamples = 1200;

enum class Area
{
    whole,
    tick,
    meters,
    history
};

struct Case
{
    const char* name;
    bool detail;
    float scale;
    Area area;
};

constexpr Case cases[] = {
    { "compact whole", false, 1.0f, Area::whole },     { "compact whole 200 %", false, 2.0f, Area::whole },
    { "detail whole", true, 1.0f, Area::whole },       { "detail whole 200 %", true, 2.0f, Area::whole },
    { "compact tick", false, 1.0f, Area::tick },       { "compact tick 200 %", false, 2.0f, Area::tick },
    { "detail tick", true, 1.0f, Area::tick },         { "detail tick 200 %", true, 2.0f, Area::tick },
    { "compact meters", false, 1.0f, Area::meters },   { "compact meters 200 %", false, 2.0f, Area::meters },
    { "compact history", false, 1.0f, Area::history }, { "compact history 200 %", false, 2.0f, Area::history },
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

// A loud stretch of sine, so the limiter and the compressor work and the history has columns to draw.
void playColumn (VelmoraCorvaneProcessor& processor, juce::AudioBuffer<float>& buffer, long long& sample)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++sample)
    {
        const auto x =
            1.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) sample / 48000.0);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

juce::RectangleList<int> areaOf (VelmoraCorvaneEditor& editor, Area area)
{
    switch (area)
    {
    case Area::whole: return editor.getLocalBounds();
    case Area::tick: return editor.getLastTickAreas();
    case Area::meters: return editor.getMeterAreas();
    case Area::history: return editor.history.getTickArea() + editor.history.getPosition();
    }
    return {};
}
} // namespace

// The only code callgrind counts: one repaint into a software image, clipped to `area`.
__attribute__ ((noinline)) void countedRepaint (VelmoraCorvaneEditor& editor, juce::Image& image,
                                                const juce::RectangleList<int>& area)
{
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    editor.paintEntireComponent (g, true);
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
        processor.setPlayConfigDetails (2, 2, 48000.0, kColumnSamples);
        processor.prepareToPlay (48000.0, kColumnSamples);
        juce::AudioBuffer<float> buffer (2, kColumnSamples);
        long long sample = 0;

        VelmoraCorvaneEditor editor (processor);
        editor.showAtScale (c.scale);
        editor.setDetailView (c.detail);
        // An opaque window's backing image has no alpha, on Linux and on Windows alike.
        juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
        // A full history first, then two warm-up repaints.
        for (int i = 0; i < 400; ++i)
            playColumn (processor, buffer, sample);
        for (int warmUp = 0; warmUp < 2; ++warmUp)
        {
            editor.refreshDisplay();
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        for (int i = 0; i < kRepaints; ++i)
        {
            playColumn (processor, buffer, sample);
            editor.processorRef.telemetry.store (readings (i));
            editor.refreshDisplay();
            countedRepaint (editor, image, areaOf (editor, c.area));
        }
        CALLGRIND_DUMP_STATS_AT (c.name);
    }
    return 0;
}
