/*
 * Draws a scrolling chart of the processing history and lets the pointer read it, freeze it or
 * change its window. On a tick, refresh() pulls new spans into the columns object, draws the newly
 * completed columns into an image used as a ring, and asks for a repaint; painting then copies the
 * ring in two pieces and lays scales, guides and the hover line around and over it. Drawing, hit
 * testing and the readout's times count from newestShown, so it must change together with the
 * image. Until a layout has given the plot a size there is no image, and column drawing does
 * nothing.
 */
#include "ui/editor/HistoryView.h"

#include "dsp/math/LevelMath.h"
#include "ui/editor/EditorFormat.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextRecorder.h"

#include <algorithm>
#include <cmath>

using Rect = juce::Rectangle<float>;
using juce::Justification;

namespace
{
// Places at 100 %: the top line, the plot (400 columns of 2 px, as tall as the strip allows) with the level
// scale left of it and the reduction scale right of it, and the line of times and the legend under it, at the
// strip's bottom.
constexpr float kTopLineHeight = 16.0f;
constexpr float kPlotLeft = 30.0f, kPlotTop = 20.0f, kColumnWidth = 2.0f;
// 30 + 2 * 400 = 830 at 100 %.
constexpr float kPlotRight = kPlotLeft + kColumnWidth * (float) HistoryColumns::kColumns;
constexpr float kBottomLineHeight = 11.0f, kPlotToBottomLine = 3.0f;
constexpr float kWindowCellLeft = 72.0f, kWindowCellWidth = 34.0f, kWindowCellGap = 2.0f;
// Starts past the three window cells: 72 + 3 * 36 + 12 = 192.
constexpr float kReadoutLeft = kWindowCellLeft + 3.0f * (kWindowCellWidth + kWindowCellGap) + 12.0f;

// The level scale runs from 0 dBFS at the top to -48 at the bottom; reductions grow down from the top, 24 dB
// over the plot's height; the ride moves about the middle on the same scale.
constexpr float kLevelFloorDb = -48.0f, kReductionSpanDb = 24.0f;
constexpr int kLevelMarks[] = { 0, -12, -24, -36 };
// These fall at a quarter, a half and three quarters of the height, level with -12, -24 and -36 on
// the other scale.
constexpr int kReductionMarks[] = { 6, 12, 18 };

// The colours of the plot's parts, on the palette's paper.
struct Inks
{
    juce::Colour input, output, limiter, compressor, dynamicEq, ride, loudness, bypassed, delta;
};

// The values fill Inks in member order, so a colour added to one has to go at the same place in
// the other.
Inks inksFor (juce::Colour accent)
{
    // The input behind the output, darker: where it stands above the output is what the chain took.
    return { velui::inkSoft.withAlpha (0.5f),
             velui::rule,
             accent.withAlpha (0.8f),
             accent.darker (0.9f),
             accent.withMultipliedSaturation (0.6f).brighter (0.45f),
             velui::ink,
             juce::Colour (0xff9a5b2a),
             velui::ink.withAlpha (0.08f),
             accent.withAlpha (0.14f) };
}

// How much of the pixel row [row, row + 1) lies between a and b.
float coverage (int row, float a, float b)
{
    // This softens edges that fall between pixel rows: for row 10, a = 10.25 and b = 20 give 11 -
    // 10.25 = 0.75. When the range misses the row the difference is zero or negative and clamps to
    // 0.
    return juce::jlimit (0.0f, 1.0f, std::min (b, (float) row + 1.0f) - std::max (a, (float) row));
}

juce::Colour over (juce::Colour below, juce::Colour ink, float amount)
{
    // The coverage multiplies the ink's own alpha, so an ink at 0.5 over half a row goes on at
    // 0.25.
    return amount <= 0.0f ? below : below.overlaidWith (ink.withMultipliedAlpha (amount));
}

float levelDb (float amplitude)
{
    // Digital silence would have no finite level. The least amplitude used, one millionth, is -120
    // dB, far below the plot's floor, so it draws as nothing.
    return LevelMath::amplitudeToDb (std::max (amplitude, 1.0e-6f));
}
} // namespace

HistoryView::HistoryView (juce::Colour accentColour) : accent (accentColour)
{
    // An opaque component must cover its whole area itself; paint() does so with the paper fill
    // outside the plot and the image inside it.
    setOpaque (true);
}

void HistoryView::setLayout (juce::Rectangle<int> layoutArea, float newScale)
{
    scale = newScale;
    layoutHeight = (float) layoutArea.getHeight();
    // setBounds() calls resized() at once when the size changes, and resized() reads scale and
    // layoutHeight, so both have to be set before this.
    setBounds ((layoutArea.toFloat() * newScale).toNearestInt());
}

void HistoryView::resized()
{
    // Laid out at 100 %, then scaled and rounded to whole pixels, so the image can match it
    // exactly. With a layout height of 124 the plot runs from 20 to 124 - 11 - 3 = 110.
    plot = juce::Rectangle<float>::leftTopRightBottom (kPlotLeft, kPlotTop, kPlotRight,
                                                       bottomLineTop() - kPlotToBottomLine)
               .transformedBy (juce::AffineTransform::scale (scale))
               .toNearestInt();
    rebuildImage();
}

void HistoryView::setWindowSeconds (int seconds)
{
    if (seconds == getWindowSeconds())
        return;
    columns.setWindowSeconds (seconds);
    // A column number means another moment under another window: column 100 starts 2.5 s into the
    // history at 10 s but 7.5 s into it at 30 s. The hovered number is therefore dropped and the
    // newest one worked out again from the spans held. This works while frozen too, since no spans
    // are taken then.
    hoverColumn = -1;
    newestShown = columns.newestColumn();
    rebuildImage();
    repaint();
}

void HistoryView::setFrozen (bool shouldFreeze)
{
    frozen = shouldFreeze;
    repaint (getTickArea());
}

void HistoryView::refresh (const ProcessingHistory& source, const Guides& newGuides)
{
    // Compared before the assignment below replaces the old guides.
    const bool guidesMoved = newGuides != guides;
    guides = newGuides;
    if (frozen)
    {
        // The processor's ring keeps the spans meanwhile; the picture stays as it was.
        if (guidesMoved)
            repaint (plot);
        // Leaving before takeNewSpans() keeps newer spans from overwriting the ones on show, so
        // hovering and changing the window still work on the frozen stretch.
        return;
    }

    columns.takeNewSpans (source);
    const auto newest = columns.newestColumn();
    // Spans may have been taken without completing a column; they stay in the ring and count
    // towards the next one. A pending catchingUp also survives this return and takes effect when a
    // column completes or the guides move.
    if (newest == newestShown && ! guidesMoved)
        return;

    // A jump of 400 columns or more replaces the whole ring anyway. Rebuilding draws 400 columns
    // once, where the loop below would, after a jump of 1000, draw over the same positions more
    // than once.
    if (catchingUp || newest - newestShown >= HistoryColumns::kColumns || newest < newestShown)
    {
        catchingUp = false;
        newestShown = newest;
        rebuildImage();
    }
    else
    {
        // When only the guides moved this loop draws nothing, because they are painted over the
        // image and are not part of it.
        for (auto c = newestShown + 1; c <= newest; ++c)
            drawColumn (c);
        newestShown = newest;
    }
    repaint (getTickArea());
}

juce::Rectangle<int> HistoryView::getTickArea() const
{
    // The extra pixel takes in the frame, which paintPlot() draws just outside the plot.
    auto area = plot.expanded (1);
    if (hoverColumn >= 0 || frozen)
        area = area.getUnion (Rect (0.0f, 0.0f, (float) getWidth(), scaled (kTopLineHeight)).toNearestInt());
    return area;
}

int HistoryView::ringX (int position) const noexcept
{
    // Multiplying before dividing spreads an uneven width over the ring: at 900 pixels, positions
    // 0 to 3 start at 0, 2, 5 and 7. A column ends where the next position starts, so there are no
    // gaps, and position 400 gives the image's full width.
    return (int) std::lround ((double) position * image.getWidth() / HistoryColumns::kColumns);
}

void HistoryView::rebuildImage()
{
    if (plot.isEmpty())
        return;
    // The image is not cleared, since the loop below draws 400 consecutive numbers and so fills
    // each ring position once. The software type keeps the pixels in ordinary memory, which suits
    // drawColumn()'s direct writes.
    image = juce::Image (juce::Image::RGB, juce::roundToInt ((float) plot.getWidth() * imageScale),
                         juce::roundToInt ((float) plot.getHeight() * imageScale), false, juce::SoftwareImageType());
    // Early on these numbers go below zero: with newestShown at -1 they run from -400 to -1 and
    // draw as bare paper.
    for (auto c = newestShown - HistoryColumns::kColumns + 1; c <= newestShown; ++c)
        drawColumn (c);
}

// One column into its ring position, pixel row by pixel row: the background (tinted where the output was the dry
// input or the Delta), the input's and the output's envelopes from the bottom, the limiter's reduction from the
// top, then the lines, each joined to the column before by a vertical stroke, and the ceiling's mark.
void HistoryView::drawColumn (std::int64_t number)
{
    if (image.isNull())
        return;
    const auto inks = inksFor (accent);
    const int h = image.getHeight();
    const auto H = (float) h;
    // The remainder of a negative number is negative in C++, so 400 is added and the remainder
    // taken again: column -1 goes to position 399.
    const int position =
        (int) (((number % HistoryColumns::kColumns) + HistoryColumns::kColumns) % HistoryColumns::kColumns);
    const int x0 = ringX (position), x1 = ringX (position + 1);

    HistorySpan span, before;
    const bool known = columns.column (number, span);
    const bool knownBefore = columns.column (number - 1, before);

    // Rows count downwards. With H = 90, a level of -12 dB and a reduction of 6 dB both land at
    // 22.5. The ride starts from the middle at 45, so +6 dB also lands at 22.5, and it reaches the
    // edges at 12 dB either way.
    const auto levelY = [H] (float db) { return juce::jlimit (0.0f, H, H * db / kLevelFloorDb); };
    const auto reductionY = [H] (float db) { return juce::jlimit (0.0f, H, H * db / kReductionSpanDb); };
    const auto rideY = [H] (float db) { return juce::jlimit (0.0f, H, 0.5f * H - H * db / kReductionSpanDb); };
    const float stroke = 1.5f * scale * imageScale;

    struct Line
    {
        float y, yBefore;
        juce::Colour ink;
        bool shown, joins; // joins: the column before had the line too
    };
    const bool bypassed = (span.flags & HistorySpan::bypassed) != 0;
    // While bypassed, the stages' lines and the limiter's area are left out, but the levels and
    // the loudness are still drawn.
    const bool stagesShown = known && ! bypassed;
    // Loudness at or below the floor is hidden; otherwise the clamp in levelY would draw a line
    // along the bottom edge.
    const auto loudnessShown = [] (const HistorySpan& s) { return s.outShortTermLufs > kLevelFloorDb; };
    const bool stagesBefore = knownBefore && (before.flags & HistorySpan::bypassed) == 0;
    const auto riding = [] (const HistorySpan& s) { return (s.flags & HistorySpan::autoLevelOn) != 0; };
    // Later entries are painted over earlier ones, so loudness ends up on top. The dynamic EQ's
    // gain loses its sign here: a boost and a cut of the same size draw alike.
    const Line lines[] = {
        { reductionY (span.compGrDb), reductionY (before.compGrDb), inks.compressor, stagesShown, stagesBefore },
        { reductionY (std::abs (span.deqGainDb)), reductionY (std::abs (before.deqGainDb)), inks.dynamicEq, stagesShown,
          stagesBefore },
        { rideY (span.alGainDb), rideY (before.alGainDb), inks.ride, stagesShown && riding (span),
          stagesBefore && riding (before) },
        { levelY (span.outShortTermLufs), levelY (before.outShortTermLufs), inks.loudness,
          known && loudnessShown (span), knownBefore && loudnessShown (before) },
    };

    // For an unknown column the tops sit at H and the limiter's bottom at 0, so their coverage is
    // zero in each row and no envelope or area appears.
    const float inTop = known ? levelY (levelDb (span.inPeak)) : H;
    const float outTop = known ? levelY (levelDb (span.outPeak)) : H;
    const float limBottom = stagesShown ? reductionY (span.limGrDb) : 0.0f;
    const float markTop = known && span.ceilingTakenDb > 0.0f ? H - 3.0f * scale * imageScale : H;
    auto background = velui::paper;
    // The bypass tint wins when both flags are set in one column.
    if (bypassed)
        background = over (background, inks.bypassed, 1.0f);
    else if (known && (span.flags & HistorySpan::deltaListen) != 0)
        background = over (background, inks.delta, 1.0f);

    // Write-only is enough because each colour is built up from the paper and not from the pixels
    // of the column that held this position before. The width can be 0 when the image has fewer
    // pixels than columns.
    juce::Image::BitmapData pixels (image, x0, 0, std::max (0, x1 - x0), h, juce::Image::BitmapData::writeOnly);
    for (int row = 0; row < h; ++row)
    {
        auto colour = over (background, inks.input, coverage (row, inTop, H));
        colour = over (colour, inks.output, coverage (row, outTop, H));
        colour = over (colour, inks.limiter, coverage (row, 0.0f, limBottom));
        for (const auto& line : lines)
        {
            if (! line.shown)
                continue;
            // Joining fills the rows between the two heights, so a steep change stays connected: y
            // = 10 after 30 with a stroke of 1.5 covers 9.25 to 30.75. If the line was absent in
            // the column before, only the stroke's own thickness is drawn.
            const bool joined = knownBefore && line.joins;
            const float from = joined ? std::min (line.y, line.yBefore) : line.y;
            const float to = joined ? std::max (line.y, line.yBefore) : line.y;
            colour = over (colour, line.ink, coverage (row, from - 0.5f * stroke, to + 0.5f * stroke));
        }
        colour = over (colour, velui::ink, coverage (row, markTop, H));
        // The colour depends on the row alone, so it is blended once and repeated across the
        // column.
        for (int x = 0; x < pixels.width; ++x)
            pixels.setPixelColour (x, row, colour);
    }
}

std::int64_t HistoryView::columnAt (juce::Point<int> position) const
{
    if (! plot.contains (position) || newestShown < 0)
        return -1;
    // In a plot 800 pixels wide, the pixel at offset 401 is shown column 200, and the last one, at
    // 799, is column 399, which is newestShown itself.
    const int shown = (position.x - plot.getX()) * HistoryColumns::kColumns / std::max (1, plot.getWidth());
    const auto number = newestShown - (HistoryColumns::kColumns - 1 - shown);
    HistorySpan span;
    // Also -1 where the plot is still empty because the spans are not held, so a valid result has
    // figures to show.
    return columns.column (number, span) ? number : -1;
}

juce::String HistoryView::describeColumnAt (juce::Point<int> position) const
{
    const auto number = columnAt (position);
    HistorySpan s;
    if (number < 0 || ! columns.column (number, s))
        return {};
    using editorformat::fixed;
    // In the 10 s window a column lasts 0.025 s, so one 40 columns behind the newest reads -1.00
    // s.
    const double secondsPerColumn = (double) columns.spansPerColumn() / ProcessingHistory::kSpansPerSecond;
    const auto ago = (double) (newestShown - number) * secondsPerColumn;
    const auto dot = juce::String::fromUTF8 (u8"  \u00b7  ");
    auto text = juce::String (-ago, 2) + " s" + dot + "out " + fixed (levelDb (s.outPeak), 1) + " dBFS";
    if ((s.flags & HistorySpan::bypassed) != 0)
        return text + dot + "BYPASSED";
    text += dot + "LIM " + fixed (s.limGrDb, 1) + dot + "COMP " + fixed (s.compGrDb, 1) + dot + "EQ "
            + editorformat::signedStageGain (s.deqGainDb);
    if ((s.flags & HistorySpan::autoLevelOn) != 0)
        text += dot + "ride " + editorformat::signedGain (s.alGainDb);
    text += dot + "S " + editorformat::level (s.outShortTermLufs) + " LUFS";
    if ((s.flags & HistorySpan::deltaListen) != 0)
        text += dot + "DELTA";
    return text;
}

float HistoryView::bottomLineTop() const noexcept
{
    return layoutHeight - kBottomLineHeight;
}

juce::Rectangle<int> HistoryView::windowCell (int index) const
{
    // Cells start at 72, 108 and 144. Painting and mouseDown() both take them from here, so the
    // clickable area matches the drawn one.
    const auto x = kWindowCellLeft + (float) index * (kWindowCellWidth + kWindowCellGap);
    return scaled (Rect (x, 0.0f, kWindowCellWidth, kTopLineHeight)).toNearestInt();
}

void HistoryView::paint (juce::Graphics& g)
{
    // A host's content scale draws the editor larger still: the picture follows the screen's own pixels.
    if (const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
        std::abs (physical - imageScale) > 0.001f)
    {
        // The scale comes from the graphics context, so the rebuild has to wait for a paint. The
        // small tolerance above avoids rebuilding over rounding differences.
        imageScale = physical;
        rebuildImage();
    }
    {
        // The plot's picture covers its area.
        const juce::Graphics::ScopedSaveState saved (g);
        // Without an image the fill has to cover the plot as well, or an opaque component would
        // leave it undrawn.
        if (image.isValid())
            g.excludeClipRegion (plot);
        g.fillAll (velui::paper);
    }
    paintHeader (g);
    paintScales (g);
    paintPlot (g);
}

void HistoryView::paintHeader (juce::Graphics& g)
{
    velui::drawLabel (g, "HISTORY", scaled (Rect (0.0f, 0.0f, 66.0f, kTopLineHeight)), Justification::centredLeft,
                      velui::ink, scaled (11.0f));
    for (int i = 0; i < 3; ++i)
    {
        const auto cell = windowCell (i).toFloat();
        const bool chosen = HistoryColumns::kWindows[i] == getWindowSeconds();
        g.setColour (chosen ? velui::ink : velui::paper);
        g.fillRect (cell);
        g.setColour (velui::ink);
        velui::drawFrame (g, cell, scaled (1.0f));
        velui::drawLabel (g, juce::String (HistoryColumns::kWindows[i]) + " s", cell, Justification::centred,
                          chosen ? velui::paper : velui::ink, scaled (10.0f));
    }

    const auto readoutArea = scaled (Rect (kReadoutLeft, 0.0f, kPlotRight - kReadoutLeft, kTopLineHeight));
    juce::String readout;
    // A hovered column takes precedence over the frozen notice, so a frozen picture can still be
    // read.
    if (hoverColumn >= 0)
    {
        const auto x = plot.getX()
                       + (int) ((hoverColumn - (newestShown - HistoryColumns::kColumns + 1)) * plot.getWidth()
                                / HistoryColumns::kColumns);
        readout = describeColumnAt ({ x, plot.getCentreY() });
    }
    else if (frozen)
    {
        readout = juce::String::fromUTF8 (u8"FROZEN \u00b7 click the plot to follow again");
    }
    else
    {
        readout = "Point at the plot to read a moment; click to freeze";
    }
    g.setColour (hoverColumn >= 0 || frozen ? velui::ink : velui::inkSoft);
    velui::drawText (g, readout, velui::displayFont (scaled (10.5f), false, 0.0f), readoutArea,
                     Justification::centredRight);
}

// The level scale at the left, the reduction scale at the right, the times and the legend underneath.
void HistoryView::paintScales (juce::Graphics& g)
{
    const auto font = velui::displayFont (scaled (9.5f), false, 0.0f);
    const auto plotF = plot.toFloat();
    g.setColour (velui::inkSoft);
    for (const int mark : kLevelMarks)
    {
        // -12 / -48 puts that mark a quarter of the way down, as levelY in drawColumn() does; the
        // text box, 12 high, is centred on it.
        const auto y = plotF.getY() + plotF.getHeight() * (float) mark / kLevelFloorDb;
        velui::drawText (g, juce::String (mark), font,
                         Rect (0.0f, y - scaled (6.0f), plotF.getX() - scaled (4.0f), scaled (12.0f)),
                         Justification::centredRight);
    }
    for (const int mark : kReductionMarks)
    {
        const auto y = plotF.getY() + plotF.getHeight() * (float) mark / kReductionSpanDb;
        velui::drawText (g, juce::String (mark), font,
                         Rect (plotF.getRight() + scaled (4.0f), y - scaled (6.0f), scaled (18.0f), scaled (12.0f)),
                         Justification::centredLeft);
    }

    const auto lineTop = scaled (bottomLineTop()), lineHeight = scaled (kBottomLineHeight);
    velui::drawText (g, juce::String (-getWindowSeconds()) + " s", font,
                     Rect (plotF.getX(), lineTop, scaled (40.0f), lineHeight), Justification::centredLeft);
    velui::drawText (g, "now", font, Rect (plotF.getRight() - scaled (40.0f), lineTop, scaled (40.0f), lineHeight),
                     Justification::centredRight);

    const auto inks = inksFor (accent);
    const std::pair<const char*, juce::Colour> legend[] = {
        { "in", inks.input },     { "out", inks.output }, { "LIM", inks.limiter },     { "COMP", inks.compressor },
        { "EQ", inks.dynamicEq }, { "ride", inks.ride },  { "LUFS S", inks.loudness }, { "ceiling", velui::ink },
    };
    constexpr float kItemWidth = 62.0f, kSwatchWidth = 10.0f;
    // Centres the eight items under the plot: 430 - 0.5 * 62 * 8 = 182 at 100 %, which leaves room
    // for the time labels at both ends.
    auto x = scaled (kPlotLeft + 0.5f * (kPlotRight - kPlotLeft) - 0.5f * kItemWidth * (float) std::size (legend));
    for (const auto& [name, ink] : legend)
    {
        g.setColour (ink);
        g.fillRect (Rect (x, lineTop + 0.5f * lineHeight - scaled (2.0f), scaled (kSwatchWidth), scaled (4.0f)));
        g.setColour (velui::inkSoft);
        velui::drawText (
            g, name, font,
            Rect (x + scaled (kSwatchWidth + 3.0f), lineTop, scaled (kItemWidth - kSwatchWidth - 3.0f), lineHeight),
            Justification::centredLeft);
        x += scaled (kItemWidth);
    }
}

void HistoryView::paintPlot (juce::Graphics& g)
{
    if (image.isValid())
    {
        // The ring from the oldest column shown to its end, then from its start to the newest: two straight
        // copies, pixel for pixel (through the host's content scale, when there is one, at the screen's pixels).
        const int oldest = (int) (((newestShown + 1) % HistoryColumns::kColumns + HistoryColumns::kColumns)
                                  % HistoryColumns::kColumns);
        const int split = ringX (oldest);
        const auto firstWidth = (float) (image.getWidth() - split) / imageScale;
        const auto plotF = plot.toFloat();
        const std::pair<Rect, float> pieces[] = { { plotF.withWidth (firstWidth),
                                                    plotF.getX() - (float) split / imageScale },
                                                  { plotF.withTrimmedLeft (firstWidth), plotF.getX() + firstWidth } };
        for (const auto& [piece, imageLeft] : pieces)
        {
            const juce::Graphics::ScopedSaveState saved (g);
            // At a scale of exactly 1 the image is drawn at whole pixels, with no resampling.
            if (imageScale == 1.0f)
            {
                g.reduceClipRegion (piece.toNearestInt());
                g.drawImageAt (image, juce::roundToInt (imageLeft), plot.getY());
                continue;
            }
            // At other scales the split can fall on a fraction of a strip pixel, which an integer
            // clip would round, so the clip is a path.
            juce::Path clip;
            clip.addRectangle (piece);
            g.reduceClipRegion (clip);
            // Scaling comes first, so that the offset is in the strip's pixels and not the
            // image's.
            g.drawImageTransformed (
                image, juce::AffineTransform::scale (1.0f / imageScale).translated (imageLeft, plotF.getY()));
        }
    }

    const auto plotF = plot.toFloat();
    const auto levelY = [&] (float db)
    { return plotF.getY() + plotF.getHeight() * juce::jlimit (0.0f, 1.0f, db / kLevelFloorDb); };
    g.setColour (velui::ink.withAlpha (0.7f));
    g.fillRect (Rect (plotF.getX(), levelY (guides.ceilingDb) - 0.5f * scale, plotF.getWidth(), scale));
    if (guides.autoLevelOn)
    {
        // Auto Level's target as a dashed line in the loudness colour.
        g.setColour (inksFor (accent).loudness.withAlpha (0.8f));
        const auto y = levelY (guides.targetLufs);
        // Dashes of 4 with gaps of 4 at 100 %; the last is cut short at the plot's right edge.
        for (auto x = plotF.getX(); x < plotF.getRight(); x += scaled (8.0f))
            g.fillRect (Rect (x, y - 0.5f * scale, std::min (scaled (4.0f), plotF.getRight() - x), scale));
    }
    if (hoverColumn >= 0)
    {
        const auto shown = hoverColumn - (newestShown - HistoryColumns::kColumns + 1);
        // The half puts the line at the column's centre: shown column 399 of an 800-pixel plot
        // gives 799.
        const auto x = plotF.getX() + plotF.getWidth() * ((float) shown + 0.5f) / HistoryColumns::kColumns;
        g.setColour (velui::ink.withAlpha (0.6f));
        g.fillRect (Rect (x - 0.5f * scale, plotF.getY(), scale, plotF.getHeight()));
    }
    g.setColour (velui::rule);
    velui::drawFrame (g, plotF.expanded (1.0f), 1.0f);
}

void HistoryView::mouseMove (const juce::MouseEvent& e)
{
    const auto column = columnAt (e.getPosition());
    if (column == hoverColumn)
        return;
    // The tick area grows or shrinks with the hover state, so the areas before and after are
    // joined; otherwise the old readout could stay on the top line when the pointer leaves the
    // columns.
    const auto was = getTickArea();
    hoverColumn = column;
    repaint (was.getUnion (getTickArea()));
}

void HistoryView::mouseExit (const juce::MouseEvent&)
{
    if (hoverColumn < 0)
        return;
    // Taken before the hover is cleared, while it still includes the top line whose readout has to
    // go.
    const auto was = getTickArea();
    hoverColumn = -1;
    repaint (was);
}

void HistoryView::mouseDown (const juce::MouseEvent& e)
{
    for (int i = 0; i < 3; ++i)
        if (windowCell (i).contains (e.getPosition()))
        {
            setWindowSeconds (HistoryColumns::kWindows[i]);
            // The callback is sent from here and not from setWindowSeconds(), so setting the
            // window in code does not trigger it. A click on the cell already chosen does.
            if (onWindowChange)
                onWindowChange (getWindowSeconds());
            return;
        }
    if (plot.contains (e.getPosition()))
    {
        setFrozen (! frozen);
        // Following again: the next tick draws the picture afresh at now.
        catchingUp = ! frozen;
    }
}
