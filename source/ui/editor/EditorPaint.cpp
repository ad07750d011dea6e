// The editor's paint order, the readout cards, the Auto Level panel and the status line.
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
// The readout cards' left edges and widths: 176, 176 and 152 px, 10 px apart; their titles sit 1 px under the
// panel's top, their figures and captions below.
struct ReadoutColumn
{
    float x, width;
};
constexpr ReadoutColumn readoutColumns[] = { { 0.0f, 176.0f }, { 186.0f, 176.0f }, { 372.0f, 152.0f } };
constexpr float readoutTop = 2.0f, readoutFigureTop = 15.0f, readoutFigureHeight = 34.0f;
constexpr float readoutCaptionTop = 50.0f, readoutCaptionHeight = 17.0f;

// The Auto Level panel's gain-riding display, right of the knobs: its left edge and its bar's width; its state
// and figure from the top, its bar ending at gainRidingBarBottom and its range below.
constexpr float gainRidingTop = 3.0f, gainRidingBarBottom = 50.0f;
struct GainRidingGeometry
{
    float x, barWidth;
};
GainRidingGeometry gainRiding (float panelX, float panelWidth)
{
    const auto x = (float) editorlayout::gainRidingX - panelX;
    return { x, juce::jmax (120.0f, panelWidth - 12.0f - x) };
}

// The status line's baseline box and its reading of the rate and latency, on the left.
float statusLineY (int height)
{
    return (float) height - 52.0f;
}
Rect statusReading (int width, int height)
{
    return { contentLeft, statusLineY (height) - 1.0f, 0.42f * (float) editorlayout::contentWidth (width), 18.0f };
}
} // namespace

void VelmoraCorvaneEditor::addReadoutAndStatusMovingAreas (juce::RectangleList<float>& areas) const
{
    // The figures, and the crest factor's caption, which tells when Auto-Handoff listens.
    const auto origin = readouts.getPosition().toFloat();
    for (const auto& column : readoutColumns)
        areas.add (Rect (column.x, readoutTop + readoutFigureTop, column.width, readoutFigureHeight) + origin);
    const auto& crest = readoutColumns[0];
    areas.add (Rect (crest.x, readoutTop + readoutCaptionTop, crest.width, readoutCaptionHeight) + origin);

    // The ride's state, figure and bar; its range follows a parameter.
    const auto panel = autoLevelPanel.getBounds().toFloat();
    const auto riding = gainRiding (panel.getX(), panel.getWidth());
    areas.add (Rect (riding.x, gainRidingTop, riding.barWidth, gainRidingBarBottom - gainRidingTop)
               + panel.getPosition());
}

juce::String VelmoraCorvaneEditor::statusReadingText() const
{
    return editorformat::formatLine ("STEREO", publishedSampleRate(), latencySamples());
}

juce::Rectangle<float> VelmoraCorvaneEditor::statusReadingArea() const
{
    return statusReading (layoutWidth(), layoutHeight());
}

void VelmoraCorvaneEditor::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale)); // the painters work at 100 %
    const auto cw = (float) editorlayout::contentWidth (layoutWidth());

    // The brand panel covers its strip; the framework leaves it out of this painting only while nothing is
    // scaled.
    g.excludeClipRegion (brandPanel.getBounds());
    g.fillAll (paper);
    g.setColour (ink);
    g.fillRect (Rect (contentLeft, 87.0f, cw, 1.2f));

    paintHandoffShares (g);
    paintMeters (g);

    if (detailView)
        paintDetailPage (g);
    else
        drawLabel (g, "DETAIL shows every control of the three stages on one page",
                   Rect (contentLeft, 395.0f, cw - 320.0f, 16.0f), Justification::centredLeft, inkMuted, 11.0f);

    paintStatusLine (g);
}

void VelmoraCorvaneEditor::paintOverChildren (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale));
    paintMeterPanelRule (g);
}

void VelmoraCorvaneEditor::paintReadoutCard (juce::Graphics& g, float x, float y, float width,
                                             const juce::String& title, const juce::String& value,
                                             const juce::String& unit, const juce::String& caption, bool highlighted)
{
    drawLabel (g, title, Rect (x, y - 1.0f, width, 16.0f), Justification::centredLeft, inkSoft, 11.0f);

    const auto valueFont = displayFont (30.0f, true, 0.0f);
    const auto smallFont = displayFont (11.5f, false, 0.0f);
    const auto vw = valueFont.getStringWidthFloat (value);
    const Rect valueArea (x, y + readoutFigureTop, vw + 8.0f, readoutFigureHeight);
    g.setColour (highlighted ? lookAndFeel.getAccent() : ink);
    drawText (g, value, valueFont, valueArea, Justification::bottomLeft);

    if (unit.isNotEmpty())
    {
        // The unit stands on the figure's baseline: its box ends one small-font descent below it.
        const auto baseline = valueArea.getBottom() - valueFont.getDescent();
        const auto unitBottom = baseline + smallFont.getDescent();
        g.setColour (inkMuted);
        drawText (g, unit, smallFont,
                  Rect (x + vw + 8.0f, valueArea.getY(), width - vw - 8.0f, unitBottom - valueArea.getY()),
                  Justification::bottomLeft);
    }

    g.setColour (inkSoft);
    drawText (g, caption, smallFont, Rect (x, y + readoutCaptionTop, width, readoutCaptionHeight),
              Justification::centredLeft);
}

void VelmoraCorvaneEditor::paintReadouts (juce::Graphics& g)
{
    using editorformat::fixed;
    const auto& [crest, ceiling, total] = readoutColumns;
    const auto y = readoutTop;

    paintReadoutCard (g, crest.x, y, crest.width, "Crest factor", fixed (display.crestDb, 1), "dB  peak / rms",
                      display.handoffActive ? "auto-handoff is listening" : "peak over rms", false);
    paintReadoutCard (g, ceiling.x, y, ceiling.width, "Ceiling hit", fixed (display.safetyClipDb, 2), "dB of safe-clip",
                      "kept apart from limiter GR", display.safetyClipDb > 0.05f);
    // The third card ends with the stage cards, left of the meter panel's rule.
    paintReadoutCard (g, total.x, y, total.width, "Total reduction",
                      fixed (std::abs (display.deqGainDb) + display.compGrDb + display.limGrDb, 1), "dB  three stages",
                      "1 + 2 + 3", false);
}

void VelmoraCorvaneEditor::paintAutoLevelPanel (juce::Graphics& g)
{
    const auto wp = (float) autoLevelPanel.getWidth();
    const auto left = 0.0f, top = 0.0f;
    const auto [x, m] = gainRiding ((float) autoLevelPanel.getX(), wp);
    const bool on = toggle ("alOn").getToggleState();
    const auto accent = lookAndFeel.getAccent();

    // The tint over the paper beneath, mixed once: one opaque fill instead of a blend per pixel.
    g.setColour (paper.overlaidWith (ink.withAlpha ((juce::uint8) 11)));
    g.fillRect (Rect (left, top, wp, 64.0f));
    g.setColour (ink);
    drawFrame (g, Rect (left, top, wp, 64.0f), 1.2f);
    g.setColour (on ? accent : accent.withAlpha ((juce::uint8) 89));
    g.fillRect (Rect (left, top, 3.0f, 64.0f));

    drawLabel (g, "GAIN RIDING", Rect (x, top + gainRidingTop, 130.0f, 14.0f), Justification::centredLeft, inkSoft,
               10.5f);

    g.setColour (on ? ink : inkSoft);
    drawText (g, editorformat::signedGain (display.alGainDb), displayFont (21.0f, true, 0.0f),
              Rect (x, top + 14.0f, 118.0f, 26.0f), Justification::centredLeft);

    // The ride's state heads the bar's right end, clear of the figure.
    if (on)
    {
        g.setColour (inkMuted);
        drawText (g, display.alGateHolding ? "HOLD" : "SLOW RIDE", textFont (10.5f, false, 0.12f),
                  Rect (x + m - 100.0f, top + gainRidingTop, 100.0f, 14.0f), Justification::centredRight);
    }

    const auto range = editorformat::effectiveRange (processorRef.parameters.getRawParameterValue ("alRange"));
    const auto n = juce::jlimit (-1.0f, 1.0f, display.alGainDb / range);

    g.setColour (paper);
    g.fillRect (Rect (x, top + 42.0f, m, 7.0f));
    g.setColour (rule);
    drawFrame (g, Rect (x, top + 42.0f, m, 7.0f), 1.0f);

    const auto centre = x + m / 2.0f;
    g.setColour (ink.withAlpha ((juce::uint8) 89));
    drawStraightLine (g, centre, top + 41.0f, centre, top + gainRidingBarBottom, 1.0f);

    g.setColour (on ? accent : rule);
    const auto h = m / 2.0f - 2.0f;
    if (n >= 0.0f)
        g.fillRect (Rect (centre, top + 43.4f, h * n, 4.2f));
    else
        g.fillRect (Rect (centre + h * n, top + 43.4f, -h * n, 4.2f));

    g.setColour (inkMuted);
    drawText (g, editorformat::rangeText (range), displayFont (10.0f, false, 0.0f), Rect (x, top + 49.0f, m, 12.0f),
              Justification::centredRight);
}

void VelmoraCorvaneEditor::paintStatusLine (juce::Graphics& g)
{
    const auto cw = (float) editorlayout::contentWidth (layoutWidth());
    const auto yb = statusLineY (layoutHeight());

    g.setColour (rule);
    g.fillRect (Rect (contentLeft, yb - 8.0f, cw, 1.0f));

    g.setColour (inkMuted);
    drawText (g, statusReadingText(), textFont (11.0f, false, 0.12f), statusReading (layoutWidth(), layoutHeight()),
              Justification::centredLeft);

    drawText (g, juce::String::fromUTF8 (u8"Shift+drag fine \u00b7 click value to type \u00b7 double-click default"),
              textFont (10.5f, false, 0.12f), Rect (contentLeft + 0.42f * cw, yb - 1.0f, 0.58f * cw - 84.0f, 18.0f),
              Justification::centredRight);

    g.setColour (ink);
    drawText (g, "VELMORA", displayFont (12.0f, true, 0.11f), Rect (contentLeft + cw - 84.0f, yb, 84.0f, 16.0f),
              Justification::centredRight);
}
