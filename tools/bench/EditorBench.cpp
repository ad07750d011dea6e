// A repaint of the editor into a software image (the whole window, or what a refresh tick redraws), per view and
// size: the work the 41 ms refresh does on the message thread. At 200 % the editor has four times the pixels,
// which the software renderer fills one by one.
#include "plugin/VelmoraCorvaneProcessor.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

#include <benchmark/benchmark.h>

namespace
{

enum class Repaint
{
    whole,              // the whole window, the children from their cached images
    allChildrenChanged, // every child invalidated first, so each is drawn again, as after a change of every control
    tick                // what a refresh tick redraws: the areas that move, the history's plot among them
};

void editorRepaint (benchmark::State& state, bool detail, Repaint repaint, float scale)
{
    VelmoraCorvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    // Typical readings, so every bar and figure has something to draw.
    TelemetryRecord t;
    t.inPeakDb[0] = -6.0f;
    t.inPeakDb[1] = -8.0f;
    t.outPeakDb[0] = -1.2f;
    t.outPeakDb[1] = -1.5f;
    t.inMomentaryLufs = -16.0f;
    t.outMomentaryLufs = -11.0f;
    t.compGrDb = 2.4f;
    t.limGrDb = 1.1f;
    processor.telemetry.store (t);

    VelmoraCorvaneEditor editor (processor);
    editor.showAtScale (scale);
    editor.setDetailView (detail);
    editor.refreshDisplay();

    // An opaque window's backing image has no alpha, on Linux and on Windows alike.
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    auto tickAreas = editor.getMovingAreas();
    tickAreas.add (editor.history.getTickArea() + editor.history.getPosition());

    for (auto _ : state)
    {
        if (repaint == Repaint::allChildrenChanged)
            for (auto* child : editor.getChildren())
                child->repaint();

        juce::Graphics g (image);
        if (repaint == Repaint::tick)
            g.reduceClipRegion (tickAreas);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (500, 200));
    }
}

} // namespace

BENCHMARK_CAPTURE (editorRepaint, compact, false, Repaint::whole, 1.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, detail, true, Repaint::whole, 1.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, compactAllChildrenChanged, false, Repaint::allChildrenChanged, 1.0f)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, detailAllChildrenChanged, true, Repaint::allChildrenChanged, 1.0f)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, compactTick, false, Repaint::tick, 1.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, detailTick, true, Repaint::tick, 1.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, compactAt200, false, Repaint::whole, 2.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, detailAt200, true, Repaint::whole, 2.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, compactAllChildrenChangedAt200, false, Repaint::allChildrenChanged, 2.0f)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, detailAllChildrenChangedAt200, true, Repaint::allChildrenChanged, 2.0f)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, compactTickAt200, false, Repaint::tick, 2.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (editorRepaint, detailTickAt200, true, Repaint::tick, 2.0f)->Unit (benchmark::kMillisecond);
