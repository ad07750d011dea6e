// The MASTER panel: peak bars with holds, momentary loudness bars, clip lamps and the loudness lines.
#include "ui/editor/EditorFormat.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/VelmoraCorvaneEditor.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextRecorder.h"

using namespace velui;
using juce::Justification;
using Rect = juce::Rectangle<float>;

namespace
{
constexpr float barTop = 134.0f;

// The level scale's numerals end left of its ticks, which lead to the first bar at X + 34.
constexpr float scaleRight = 22.0f, tickLeft = 25.0f, tickRight = 32.0f;
// The right end of the loudness scale's numerals: the meters' right edge.
constexpr float metersRight = 248.0f;

struct MeterGeometry
{
    // The painters below unpack these by position, so a change in their order has to be made in
    // those bindings too.
    float X, J, Hm, B0, Hi;
};

MeterGeometry meterGeometry (int width, bool detail)
{
    // The frames are 176 px tall (384 - 208) and end at B0 = 310, which leaves room above J for
    // the two loudness lines and the reset row at 360. Hi is what a full bar can fill with 1.6 px
    // kept free at top and bottom: 172.8. In the compact view, 1140 px wide, X is 852 - 38 = 814.
    MeterGeometry m;
    m.X = (float) editorlayout::meterPanelX (width, detail);
    m.J = (float) editorlayout::meterBottom;
    m.Hm = m.J - 208.0f;
    m.B0 = barTop + m.Hm;
    m.Hi = juce::jmax (0.0f, m.Hm - 3.2f);
    return m;
}

// The numerals of both meters' scales.
juce::Font scaleFont()
{
    return displayFont (10.0f, false, 0.0f);
}

// The CLIP IN and CLIP OUT lamps' left edges.
constexpr float clipLampLefts[] = { 36.5f, 112.5f };

// The six bars' columns: the input's and output's peaks (L, R), then the input's and output's momentary loudness.
constexpr float peakColumns[] = { 34.0f, 62.0f, 92.0f, 120.0f };
constexpr float loudnessColumns[] = { 154.0f, 182.0f };
constexpr float barWidth = 22.0f;

// A clip lamp, from its left edge.
Rect clipLamp (float left)
{
    return { left, 106.5f, 67.0f, 19.0f };
}

// The output's loudness line under the meters; the input's follows 15 px lower.
Rect loudnessLine (const MeterGeometry& m, int index)
{
    return { m.X, m.B0 + 18.0f + 15.0f * (float) index, 280.0f, 14.0f };
}
} // namespace

// The areas come from the same geometry and columns as the painting, so a moved bar, lamp or text
// line takes its area along. Whatever the meters draw from the display's figures has to lie inside
// them; the scales and labels stay put and need none.
void VelmoraCorvaneEditor::addMeterMovingAreas (juce::RectangleList<float>& areas) const
{
    const auto m = meterGeometry (layoutWidth(), detailView);
    // A hold mark reaches 1 px past its bar on every side.
    for (const auto column : peakColumns)
        areas.add (Rect (m.X + column - 1.0f, barTop - 1.0f, barWidth + 2.0f, m.Hm + 2.0f));
    for (const auto column : loudnessColumns)
        areas.add (Rect (m.X + column, barTop, barWidth, m.Hm));
    for (const auto left : clipLampLefts)
        areas.add (clipLamp (m.X + left));
    for (int line = 0; line < 2; ++line)
        areas.add (loudnessLine (m, line));
}

void VelmoraCorvaneEditor::drawMeterBar (juce::Graphics& g, float x, float value, float floorDb, juce::Colour fill)
{
    const auto m = meterGeometry (layoutWidth(), detailView);

    // On the editor's paper.
    g.setColour (ink);
    drawFrame (g, Rect (x, barTop, barWidth, m.Hm), 1.2f);

    // floorDb is an empty bar and 0 a full one, so floorDb must be below zero; values outside are
    // clamped. With a floor of -60, -30 gives f = 0.5 and a fill of 86.4 px, whose top at 310 -
    // 1.6 - 86.4 = 222 is level with -30 on the scale.
    const auto f = juce::jlimit (0.0f, 1.0f, (value - floorDb) / (0.0f - floorDb));
    g.setColour (fill);
    // The bottom edge is fixed and the top moves. The width of 18.8 px leaves 1.6 px free on both
    // sides of the 22 px column.
    g.fillRect (Rect (x + 1.6f, m.B0 - 1.6f - f * m.Hi, 18.8f, f * m.Hi));
}

void VelmoraCorvaneEditor::paintMeters (juce::Graphics& g)
{
    const auto X = meterGeometry (layoutWidth(), detailView).X;

    drawLabel (g, "MASTER", Rect (X + metersRight - 74.0f, 87.0f, 74.0f, 14.0f), Justification::centredRight, ink,
               11.0f);
    drawLabel (g, "in", Rect (X + 34.0f, 88.0f, 40.0f, 14.0f), Justification::centredLeft, inkSoft, 10.5f);
    drawLabel (g, "out", Rect (X + 92.0f, 88.0f, 40.0f, 14.0f), Justification::centredLeft, inkSoft, 10.5f);
    drawLabel (g, "LUFS", Rect (X + 154.0f, 88.0f, 70.0f, 14.0f), Justification::centredLeft, inkSoft, 10.5f);

    paintPeakMeters (g);
    paintLoudnessMeters (g);
    paintClipLamps (g);
    paintLoudnessLines (g);
}

// Kept out of paintMeters, which paints beneath the child components: paintOverChildren calls this
// one, so no child covers the rule.
void VelmoraCorvaneEditor::paintMeterPanelRule (juce::Graphics& g)
{
    const auto [X, J, Hm, B0, Hi] = meterGeometry (layoutWidth(), detailView);
    g.setColour (rule);
    drawStraightLine (g, X - 14.0f, 88.0f, X - 14.0f, J, 1.0f);
}

void VelmoraCorvaneEditor::paintPeakMeters (juce::Graphics& g)
{
    const auto [X, J, Hm, B0, Hi] = meterGeometry (layoutWidth(), detailView);

    for (int mark : { 0, -6, -12, -24, -36, -48, -60 })
    {
        // Linear in dB over the frame's height, so -12 lies at 310 - 176 * 48 / 60 = 169.2. The 60
        // has to match the floor passed to drawMeterBar and the hold marks' formula, or numerals,
        // bars and holds drift apart.
        const auto y = B0 - Hm * (float) (mark + 60) / 60.0f;
        g.setColour (rule);
        drawStraightLine (g, X + tickLeft, y, X + tickRight, y, 1.0f);
        g.setColour (inkSoft);
        drawText (g, juce::String (mark), scaleFont(), Rect (X + scaleRight - 28.0f, y - 7.0f, 28.0f, 14.0f),
                  Justification::centredRight);
    }

    float levelColumns[4];
    for (size_t i = 0; i < 4; ++i)
        levelColumns[i] = X + peakColumns[i];
    // Levels, holds and letters share the order of peakColumns: input L and R, then output L and
    // R.
    const float levels[] = { display.inPeakDb[0], display.inPeakDb[1], display.outPeakDb[0], display.outPeakDb[1] };
    const float holds[] = { display.inHoldDb[0], display.inHoldDb[1], display.outHoldDb[0], display.outHoldDb[1] };

    for (int i = 0; i < 4; ++i)
        drawMeterBar (g, levelColumns[i], levels[i], -60.0f, lookAndFeel.getAccent());

    for (int i = 0; i < 4; ++i)
    {
        // A hold at or below -100 draws no mark; one between there and -60 is clamped to the bar's
        // bottom edge.
        if (holds[i] > -100.0f)
        {
            const auto f = juce::jlimit (0.0f, 1.0f, (holds[i] + 60.0f) / 60.0f);
            g.setColour (ink);
            // Centred on the held level and drawn after the bars, so the fill can't hide it. A
            // larger mark needs a larger margin in addMeterMovingAreas.
            g.fillRect (Rect (levelColumns[i] - 1.0f, B0 - Hm * f - 1.0f, 24.0f, 2.0f));
        }
    }

    const char* const letters[] = { "L", "R", "L", "R" };
    for (int i = 0; i < 4; ++i)
        drawLabel (g, letters[i], Rect (levelColumns[i], B0 + 1.0f, 22.0f, 12.0f), Justification::centred, inkSoft,
                   9.5f);
}

void VelmoraCorvaneEditor::paintLoudnessMeters (juce::Graphics& g)
{
    const auto [X, J, Hm, B0, Hi] = meterGeometry (layoutWidth(), detailView);

    for (int mark : { 0, -6, -12, -18, -24, -30, -36 })
    {
        // The same mapping over 36 dB instead of 60, so equal heights mean different figures on
        // the two meters: -18 here is level with -30 on the peak scale.
        const auto y = B0 - Hm * (float) (mark + 36) / 36.0f;
        g.setColour (rule);
        drawStraightLine (g, X + 208.0f, y, X + 214.0f, y, 1.0f);
        g.setColour (inkSoft);
        drawText (g, juce::String (mark), scaleFont(), Rect (X + 216.0f, y - 7.0f, metersRight - 216.0f, 14.0f),
                  Justification::centredLeft);
    }

    const auto loudnessFill = lookAndFeel.getAccent().withAlpha ((juce::uint8) 140);
    drawMeterBar (g, X + loudnessColumns[0], display.inMomentaryLufs, -36.0f, loudnessFill);
    drawMeterBar (g, X + loudnessColumns[1], display.outMomentaryLufs, -36.0f, loudnessFill);

    // 22 of the 36 dB above the floor is -14 on this scale, at y = 202.4. The line follows the
    // bars so that it stays visible across both, and it overhangs them by 2 px at each end.
    const auto referenceY = B0 - Hm * 22.0f / 36.0f;
    g.setColour (ink);
    drawStraightLine (g, X + 152.0f, referenceY, X + 206.0f, referenceY, 1.0f);
}

void VelmoraCorvaneEditor::paintClipLamps (juce::Graphics& g)
{
    const auto X = meterGeometry (layoutWidth(), detailView).X;
    const auto accent = lookAndFeel.getAccent();

    const auto lampFont = displayFont (11.0f, true, 0.08f);
    const std::tuple<float, bool, const char*> lamps[] = { { X + clipLampLefts[0], display.clipIn(), "CLIP IN" },
                                                           { X + clipLampLefts[1], display.clipOut(), "CLIP OUT" } };
    for (const auto& [left, lit, text] : lamps)
    {
        const auto lamp = clipLamp (left);
        g.setColour (lit ? accent : paper);
        g.fillRect (lamp);
        g.setColour (ink);
        drawFrame (g, lamp, 1.2f);
        g.setColour (lit ? paper : inkSoft);
        drawText (g, text, lampFont, lamp, Justification::centred);
    }
}

// The output's momentary, short-term and integrated loudness under the meters, the input's below it.
void VelmoraCorvaneEditor::paintLoudnessLines (juce::Graphics& g)
{

    using editorformat::level;
    // Both lines format through level, so a loudness that is not finite, or at or below -100,
    // reads "-inf".
    const auto m = meterGeometry (layoutWidth(), detailView);
    g.setColour (ink);
    drawText (g,
              "M " + level (display.outMomentaryLufs) + "   S " + level (display.outShortTermLufs) + "   I "
                  + level (display.outIntegratedLufs) + "   LUFS out",
              displayFont (11.5f, false, 0.0f), loudnessLine (m, 0), Justification::centredLeft);

    g.setColour (inkMuted);
    drawText (g,
              "M " + level (display.inMomentaryLufs) + "   S " + level (display.inShortTermLufs) + "   I "
                  + level (display.inIntegratedLufs) + "   LUFS in",
              displayFont (11.0f, false, 0.0f), loudnessLine (m, 1), Justification::centredLeft);
}
