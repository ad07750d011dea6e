// What lies beneath the detail view's controls: section headers, segment captions and the signal-flow list.
#include "ui/editor/EditorControls.h"
#include "ui/editor/EditorFormat.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/VelmoraCorvaneEditor.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextRecorder.h"

using namespace velui;
using juce::Justification;
using Rect = juce::Rectangle<float>;
using editorlayout::contentLeft;

namespace
{
// The signal flow's rows: 24 px tall, 28 px apart, each a name column and its value at the right, which ends
// 12 px inside the row.
constexpr float flowRowPitch = 28.0f, flowRowHeight = 24.0f, flowNameRight = 160.0f;
constexpr float flowValueWidth = 110.0f, flowValueInset = 12.0f;

Rect flowValue (float rowWidth, float y)
{
    return { juce::jmax (0.0f, rowWidth - flowValueInset - flowValueWidth), y, flowValueWidth, flowRowHeight };
}
} // namespace

void VelmoraCorvaneEditor::addSignalFlowMovingAreas (juce::RectangleList<float>& areas) const
{
    if (! signalFlow.isVisible())
        return;
    const auto origin = signalFlow.getPosition().toFloat();
    const auto w = (float) signalFlow.getWidth();
    // DE-CLIP's whole row lights up while it restores; the other rows' values move.
    areas.add (Rect (0.0f, 0.0f, w, flowRowHeight) + origin);
    for (int i = 1; i < 5; ++i)
        areas.add (flowValue (w, flowRowPitch * (float) i) + origin);
}

void VelmoraCorvaneEditor::paintDetailPage (juce::Graphics& g)
{
    const auto cw = (float) editorlayout::contentWidth (layoutWidth());
    const auto w = (float) signalFlow.getWidth(); // the right column: the compressor and the signal flow

    g.setColour (ink);
    g.fillRect (Rect (contentLeft, 392.0f, cw, 1.0f));

    drawSectionHeader (g, "1  Dynamic EQ", Rect (contentLeft, 400.0f, 600.0f, 16.0f));
    drawSectionHeader (g, "3  Limiter", Rect (contentLeft, 672.0f, 600.0f, 16.0f));
    drawSectionHeader (g, "2  Compressor", Rect ((float) editorlayout::signalFlowX, 400.0f, w, 16.0f));
    drawSectionHeader (g, "Signal flow", Rect ((float) editorlayout::signalFlowX, 754.0f, w, 16.0f));

    // Each segment row names what it sets (its label in the controls table); two of them start with an OFF of
    // their own.
    for (const auto& control : editorcontrols::rows())
    {
        if (control.kind != editorcontrols::Kind::segment)
            continue;
        using namespace editorlayout;
        const auto row = control.detail.toFloat();
        const auto h = (float) segmentCaptionHeight;
        drawLabel (g, control.label, Rect (row.getX(), row.getY() - (float) segmentCaptionGap - h, row.getWidth(), h),
                   Justification::centredLeft, inkSoft, 10.0f);
    }
}

void VelmoraCorvaneEditor::paintSignalFlow (juce::Graphics& g)
{
    using editorformat::fixed;
    const auto w = (float) signalFlow.getWidth();
    const auto x = 0.0f;
    struct Row
    {
        const char* name;
        juce::String value;
        bool active;
    };

    const Row rows[] = {
        { "DE-CLIP", display.deClipActive ? "restoring flat tops" : "off", display.deClipActive },
        { "DYNAMIC EQ", editorformat::signedStageGain (display.deqGainDb), toggle ("deqOn").getToggleState() },
        { "AUTO LEVEL", editorformat::signedGain (display.alGainDb), toggle ("alOn").getToggleState() },
        { "COMPRESSOR", fixed (display.compGrDb, 1) + " dB", toggle ("compOn").getToggleState() },
        { "LIMITER", fixed (display.limGrDb, 1) + " dB", toggle ("limOn").getToggleState() },
    };

    const auto valueFont = displayFont (11.0f, false, 0.0f);

    for (int i = 0; i < 5; ++i)
    {
        const auto& row = rows[i];
        const auto y = flowRowPitch * (float) i;

        // On the editor's paper.
        g.setColour (row.active ? ink : rule);
        drawFrame (g, Rect (x, y, w, flowRowHeight), 1.2f);

        g.setColour (row.active ? ink : inkSoft);
        drawText (g, row.name, displayFont (11.5f, row.active, 0.06f),
                  Rect (x + 10.0f, y, flowNameRight - 10.0f, flowRowHeight), Justification::centredLeft);

        g.setColour (inkSoft);
        drawText (g, row.value, valueFont,
                  i == 0 ? Rect (x, y, juce::jmax (0.0f, w - flowValueInset), flowRowHeight) : flowValue (w, y),
                  Justification::centredRight);

        // The flow's line between one stage and the next.
        if (i < 4)
        {
            g.setColour (ink);
            drawStraightLine (g, x + 18.0f, y + flowRowHeight, x + 18.0f, y + flowRowPitch, 1.2f);
        }
    }
}
