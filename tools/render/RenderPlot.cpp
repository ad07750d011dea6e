/*
 * Draws a render report as one picture and writes it as a PNG. The layout made from the report
 * fixes where the panels lie and how time and decibels become pixels. For each panel, one reading
 * per step is pulled out of the report into a plain list, turned into a path through that layout,
 * and stroked or filled in the curve's pen. Painting runs back to front: paper, time lines, then
 * each panel's grid, its curves and its legend. Drawing is held to one picture at a time by a
 * lock.
 */
#include "RenderPlot.h"

#include "RenderPlotFigures.h"
#include "RenderPlotLayout.h"
#include "RenderReport.h"
#include "ui/kit/LookAndFeel.h"

#include <cmath>
#include <mutex>

namespace
{
using Rect = juce::Rectangle<float>;
using juce::Justification;

// The curves, each in one look; the limiter and the output are the accent, the input stays in the greys.
struct Pen
{
    // The legend draws its swatches from the same pens, so a changed look carries over to both.
    juce::Colour colour;
    float thickness;
    bool dashed = false;
};
const Pen kInMomentary{ velui::inkMuted.withAlpha (0.35f), 1.0f };
const Pen kInShortTerm{ velui::inkMuted, 1.6f };
const Pen kOutMomentary{ velui::sage.withAlpha (0.55f), 1.0f };
const Pen kOutShortTerm{ velui::sage, 2.2f };
const Pen kTarget{ velui::ink, 1.2f, true };
const Pen kSamplePeak{ velui::inkMuted, 1.2f };
const Pen kTruePeak{ velui::sage, 2.0f };
const Pen kCeiling{ velui::ink, 1.5f };
// The dynamic EQ and the safety clip are filled bands, and drawBand uses only the colour; their
// thickness of 4 shows in the legend's swatch alone.
const Pen kDynamicEq{ velui::sage.withAlpha (0.3f), 4.0f };
const Pen kAutoLevel{ velui::inkSoft, 1.6f, true };
const Pen kCompressor{ velui::ink, 1.6f };
const Pen kSafetyClip{ velui::inkMuted.withAlpha (0.45f), 4.0f };
const Pen kLimiter{ velui::sage, 2.4f };

void stroke (juce::Graphics& g, const juce::Path& path, const Pen& pen)
{
    g.setColour (pen.colour);
    const juce::PathStrokeType type (pen.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    if (! pen.dashed)
    {
        g.strokePath (path, type);
        return;
    }
    // createDashedStroke returns the outlines of the dashes, already as thick as the pen, so the
    // result is filled and not stroked again.
    juce::Path dashes;
    // Lengths of dash and gap in turn, 6 drawn and 4 left out; JUCE needs an even number of
    // entries.
    const float pattern[] = { 6.0f, 4.0f };
    type.createDashedStroke (dashes, path, pattern, 2);
    g.fillPath (dashes);
}

// One reading per step through the panel. Readings before the first one there is are left out (a meter
// whose window is still filling); a later missing one is silence and sits on the floor. With more steps
// than pixels, each pixel column draws the span of its steps.
juce::Path seriesPath (const RenderPlotLayout& layout, const PlotPanel& panel, const std::vector<double>& values)
{
    juce::Path path;
    bool begun = false;
    const auto addPoint = [&] (float x, float y)
    {
        if (begun)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);
        begun = true;
    };
    // Steps are 100 ms, so a panel 1000 pixels wide, for instance, would turn dense beyond 1000
    // steps, or 100 seconds. From there on a line through each step would only pile up inside the
    // pixel columns.
    const bool dense = (float) values.size() > panel.area.getWidth();
    // -1 means no column is open yet, which keeps the first flush from drawing anything.
    int column = -1;
    // Named by level, not by coordinate: y grows downwards, so the lowest level in a column has
    // the largest y. That is why low is widened with max and high with min.
    float low = 0.0f, high = 0.0f;
    // Adds the open column as a vertical stroke from its highest to its lowest level. The path
    // then runs on to the top of the next column, so the curve stays connected and no short peak
    // is lost.
    const auto flushColumn = [&]
    {
        if (column < 0)
            return;
        const float x = panel.area.getX() + (float) column + 0.5f;
        addPoint (x, high);
        addPoint (x, low);
    };

    bool started = false;
    for (size_t k = 0; k < values.size(); ++k)
    {
        // Once set it stays set, so only the missing readings at the front are skipped. A list
        // without a finite reading gives an empty path, which draws nothing.
        started = started || std::isfinite (values[k]);
        if (! started)
            continue;
        const float x = layout.xForStep ((int) k), y = panel.yFor (values[k]);
        if (! dense)
        {
            addPoint (x, y);
            continue;
        }
        const int c = (int) (x - panel.area.getX());
        if (c != column)
        {
            flushColumn();
            column = c;
            // The first step of a column sets both ends, so a column with a single step has no
            // height of its own.
            low = high = y;
        }
        low = std::max (low, y);
        high = std::min (high, y);
    }
    // Columns are written out when the next one begins, so the last one has to be flushed by hand.
    // In the sparse case no column was opened and this does nothing.
    flushColumn();
    return path;
}

void drawSeries (juce::Graphics& g, const RenderPlotLayout& layout, const PlotPanel& panel,
                 const std::vector<double>& values, const Pen& pen)
{
    stroke (g, seriesPath (layout, panel, values), pen);
}

// A filled band between two readings per step, one column per step, at least a pixel tall so that it stays
// visible where the two are equal.
void drawBand (juce::Graphics& g, const RenderPlotLayout& layout, const PlotPanel& panel,
               const std::vector<double>& lows, const std::vector<double>& highs, const Pen& pen)
{
    // The columns are collected in one path and filled once. On long programmes they are wider
    // than their spacing and overlap; filled one by one, the translucent colour would darken
    // wherever they do.
    juce::Path band;
    const float width = std::max (1.0f, layout.xForStep (1) - layout.xForStep (0));
    // Runs over lows and indexes highs alike, so highs must be at least as long.
    for (size_t k = 0; k < lows.size(); ++k)
    {
        const float x = layout.xForStep ((int) k);
        // Half a pixel is added above and below: with both readings at 0 dB the rectangle is 0 + 1
        // = 1 pixel tall and centred on the zero line.
        band.addRectangle (x - width * 0.5f, panel.yFor (highs[k]) - 0.5f, width,
                           panel.yFor (lows[k]) - panel.yFor (highs[k]) + 1.0f);
    }
    g.setColour (pen.colour);
    g.fillPath (band);
}

// A level line across the panel, through the middle of the pixel row of `db` so it reads crisp.
void drawLevel (juce::Graphics& g, const PlotPanel& panel, double db, const Pen& pen, const juce::String& label)
{
    // A level at y = 203.7 is drawn at 203.5, the centre of row 203, so the stroke does not smear
    // unevenly over its neighbours.
    const float y = std::floor (panel.yFor (db)) + 0.5f;
    juce::Path line;
    line.startNewSubPath (panel.area.getX(), y);
    line.lineTo (panel.area.getRight(), y);
    stroke (g, line, pen);
    // On a patch of paper, so the curves under it do not garble it.
    const float width = velui::textFont (11.5f, false, 0.12f).getStringWidthFloat (label) + 10.0f;
    // The patch ends 6 pixels inside the panel's right edge and 2 pixels above the line, since it
    // starts 17 above and is 15 tall. It is painted after the line and the curves drawn so far.
    const Rect patch (panel.area.getRight() - 6.0f - width, y - 17.0f, width, 15.0f);
    g.setColour (velui::paper.withAlpha (0.85f));
    g.fillRect (patch);
    velui::drawLabel (g, label, patch.withTrimmedRight (4.0f), Justification::centredRight, pen.colour, 11.5f);
}

void drawPanel (juce::Graphics& g, const PlotPanel& panel, const juce::String& title, const juce::String& unit)
{
    const auto& a = panel.area;
    // The title sits 40 pixels above the panel and is 16 tall, which leaves the strip below it for
    // drawLegend's row, centred 15 above the panel.
    velui::drawSectionHeader (g, title, Rect (a.getX(), a.getY() - 40.0f, a.getWidth(), 16.0f));
    g.setFont (velui::displayFont (11.0f, false, 0.0f));
    // Close lines are labelled every other one, always through 0 dB.
    const bool close = panel.yFor (panel.topDb - panel.gridDb) - panel.yFor (panel.topDb) < 24.0f;
    // The slack of 0.01 keeps the bottom line should repeated subtraction land just below it. The
    // tests for 0 dB are exact, so the range and grid must step onto zero exactly, as whole
    // decibels do.
    for (float db = panel.topDb; db >= panel.bottomDb - 0.01f; db -= panel.gridDb)
    {
        const float y = std::floor (panel.yFor (db));
        g.setColour (velui::rule.withAlpha (db == 0.0f ? 1.0f : 0.55f));
        g.fillRect (Rect (a.getX(), y, a.getWidth(), db == 0.0f ? 2.0f : 1.0f));
        // Counts grid lines from zero: with a grid of 3 dB, -3 gives -1 and loses its label, while
        // -6 gives -2 and keeps it. The test is against 0 because the remainder of a negative odd
        // number is -1 in C++.
        if (close && (int) std::lround (db / panel.gridDb) % 2 != 0)
            continue;
        g.setColour (velui::inkSoft);
        g.drawText (juce::String ((int) db), Rect (a.getX() - 46.0f, y - 7.0f, 40.0f, 14.0f),
                    Justification::centredRight, false);
    }
    velui::drawLabel (g, unit, Rect (a.getX() - 70.0f, a.getY() - 22.0f, 64.0f, 14.0f), Justification::centredRight,
                      velui::inkSoft, 10.5f);
    // The frame goes on after the grid lines, so that they do not cut into it.
    g.setColour (velui::rule);
    g.drawRect (a, 1.0f);
}

// Swatches and names in a row under the panel's title.
void drawLegend (juce::Graphics& g, const PlotPanel& panel, const std::vector<std::pair<Pen, juce::String>>& entries)
{
    float x = panel.area.getX();
    const float y = panel.area.getY() - 15.0f;
    const auto font = velui::textFont (11.5f, false, 0.12f); // as drawLabel sets it
    for (const auto& [pen, name] : entries)
    {
        juce::Path swatch;
        swatch.startNewSubPath (x, y);
        swatch.lineTo (x + 22.0f, y);
        stroke (g, swatch, { pen.colour, std::min (pen.thickness, 4.0f), pen.dashed });
        const float width = font.getStringWidthFloat (name);
        velui::drawLabel (g, name, Rect (x + 28.0f, y - 8.0f, width + 8.0f, 16.0f), Justification::centredLeft,
                          velui::ink, 11.5f);
        // Moves past the 22 pixel swatch with its gap of 6, then the name, then 22 pixels of space
        // before the next entry. Nothing wraps, so the entries have to fit the panel's width.
        x += 28.0f + width + 22.0f;
    }
}

juce::String clockTime (double seconds)
{
    // Rounded before it is split, so 59.6 seconds becomes 1:00 and not 0:60. 65 gives 1:05, and
    // from an hour on the hours lead: 3725 gives 1:02:05.
    const int whole = (int) std::lround (seconds);
    const auto twoDigits = [] (int v) { return juce::String (v).paddedLeft ('0', 2); };
    if (whole >= 3600)
        return juce::String (whole / 3600) + ":" + twoDigits (whole / 60 % 60) + ":" + twoDigits (whole % 60);
    return juce::String (whole / 60) + ":" + twoDigits (whole % 60);
}

// Shared time lines through the three panels, labelled under the last, about a dozen of them.
void drawTimeAxis (juce::Graphics& g, const RenderPlotLayout& layout)
{
    // Used when no candidate fits, which is beyond 12 x 1800 seconds, or six hours; there the
    // lines may number more than a dozen.
    double tick = 3600.0;
    // Ascending order matters, as the first spacing with at most 12 intervals wins. For 200
    // seconds, 15 gives 13.3 and is passed over, 30 gives 6.7 and is taken, with lines from 0:00
    // to 3:00.
    for (double candidate : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0 })
        if (layout.seconds / candidate <= 12.0)
        {
            tick = candidate;
            break;
        }
    g.setFont (velui::displayFont (11.0f, false, 0.0f));
    // The tiny allowance keeps the closing line when the length is a whole number of ticks but was
    // computed a hair short.
    for (double t = 0.0; t <= layout.seconds + 1.0e-9; t += tick)
    {
        const float x = std::floor (layout.xForSeconds (t));
        for (const auto* panel : { &layout.loudness, &layout.peaks, &layout.gain })
        {
            g.setColour (velui::rule.withAlpha (0.55f));
            g.fillRect (Rect (x, panel->area.getY(), 1.0f, panel->area.getHeight()));
        }
        g.setColour (velui::inkSoft);
        g.drawText (clockTime (t), Rect (x - 30.0f, layout.gain.area.getBottom() + 5.0f, 60.0f, 14.0f),
                    Justification::centred, false);
    }
    velui::drawLabel (g, "time (min:s)",
                      Rect (layout.gain.area.getRight() - 160.0f, layout.gain.area.getBottom() + 20.0f, 160.0f, 14.0f),
                      Justification::centredRight, velui::inkSoft, 10.5f);
}

// Reading is deduced as a pointer to a member of the step, so one template serves each field that
// converts to double.
template <typename Reading>
std::vector<double> stepsOf (const std::vector<LoudnessStep>& steps, Reading reading)
{
    std::vector<double> values;
    values.reserve (steps.size());
    for (const auto& s : steps)
        values.push_back (s.*reading);
    return values;
}

// Gain reductions, cuts and clip depths are passed with a sign of -1 so that they hang below the 0
// dB line; boosts keep theirs with 1.
template <typename Reading>
std::vector<double> stepsOf (const std::vector<StageMaxima>& steps, Reading reading, double sign)
{
    std::vector<double> values;
    values.reserve (steps.size());
    for (const auto& s : steps)
        values.push_back (sign * s.*reading);
    return values;
}

// Auto Level's ride per step: whichever extreme lies further from no change.
std::vector<double> autoLevelRide (const std::vector<StageMaxima>& steps)
{
    std::vector<double> values;
    // With a maximum of 2 dB and a minimum of -5 dB the step shows -5. On a tie the maximum is
    // taken.
    for (const auto& s : steps)
        values.push_back (std::abs (s.alMaxGainDb) >= std::abs (s.alMinGainDb) ? s.alMaxGainDb : s.alMinGainDb);
    return values;
}

juce::String stageName (const char* name, bool on)
{
    return juce::String (name) + (on ? "" : " (off)");
}

void drawLoudness (juce::Graphics& g, const RenderPlotLayout& layout, const RenderReport& r)
{
    const auto& p = layout.loudness;
    drawPanel (g, p, "LOUDNESS IN AND OUT", "LUFS");
    // Momentary curves go first and the short-term ones over them, with the output's last, so the
    // steadier readings stay legible on top of the restless ones.
    drawSeries (g, layout, p, stepsOf (r.input.steps, &LoudnessStep::momentaryLufs), kInMomentary);
    drawSeries (g, layout, p, stepsOf (r.output.steps, &LoudnessStep::momentaryLufs), kOutMomentary);
    drawSeries (g, layout, p, stepsOf (r.input.steps, &LoudnessStep::shortTermLufs), kInShortTerm);
    drawSeries (g, layout, p, stepsOf (r.output.steps, &LoudnessStep::shortTermLufs), kOutShortTerm);
    std::vector<std::pair<Pen, juce::String>> legend{ { kInMomentary, "input momentary" },
                                                      { kInShortTerm, "input short-term" },
                                                      { kOutMomentary, "output momentary" },
                                                      { kOutShortTerm, "output short-term" } };
    // The target line and its legend entry appear together, and only while Auto Level is on;
    // otherwise the target had no part in the render.
    if (r.engineSettings.alOn)
    {
        const auto target = formatDecibels (r.engineSettings.alTarget, 1);
        drawLevel (g, p, r.engineSettings.alTarget, kTarget, "Auto Level target " + target + " LUFS");
        legend.push_back ({ kTarget, "Auto Level target" });
    }
    drawLegend (g, p, legend);
}

void drawPeaks (juce::Graphics& g, const RenderPlotLayout& layout, const RenderReport& r)
{
    const auto& p = layout.peaks;
    drawPanel (g, p, "OUTPUT PEAKS PER 100 MS", "dBFS / dBTP");
    drawSeries (g, layout, p, stepsOf (r.output.steps, &LoudnessStep::samplePeakDb), kSamplePeak);
    drawSeries (g, layout, p, stepsOf (r.output.steps, &LoudnessStep::truePeakDb), kTruePeak);
    std::vector<std::pair<Pen, juce::String>> legend{ { kSamplePeak, "sample peak" }, { kTruePeak, "true peak" } };
    if (r.engineSettings.limOn)
    {
        // On top of the curves: how close they came to it is the point.
        const auto ceiling = formatDecibels (r.engineSettings.limCeiling, 1);
        drawLevel (g, p, r.engineSettings.limCeiling, kCeiling, "ceiling " + ceiling + " dBFS");
        legend.push_back ({ kCeiling, "limiter ceiling" });
    }
    drawLegend (g, p, legend);
}

void drawGainChange (juce::Graphics& g, const RenderPlotLayout& layout, const RenderReport& r)
{
    const auto& p = layout.gain;
    const auto& s = r.engineSettings;
    drawPanel (g, p, "GAIN CHANGE PER STAGE", "dB");
    // Both bands are laid down before the curves, which would otherwise be tinted by the
    // translucent fills.
    drawBand (g, layout, p, stepsOf (r.stageSteps, &StageMaxima::deqMaxCutDb, -1.0),
              stepsOf (r.stageSteps, &StageMaxima::deqMaxBoostDb, 1.0), kDynamicEq);
    // The clip only takes level away, so its band hangs from a row of zeros, made as long as the
    // step list because drawBand indexes both lists alike.
    drawBand (g, layout, p, stepsOf (r.stageSteps, &StageMaxima::safetyClipMaxDb, -1.0),
              std::vector<double> (r.stageSteps.size(), 0.0), kSafetyClip);
    drawSeries (g, layout, p, autoLevelRide (r.stageSteps), kAutoLevel);
    drawSeries (g, layout, p, stepsOf (r.stageSteps, &StageMaxima::compMaxGrDb, -1.0), kCompressor);
    drawSeries (g, layout, p, stepsOf (r.stageSteps, &StageMaxima::limMaxGrDb, -1.0), kLimiter);
    // The curves are drawn whether or not a stage is on, so the names carry the "(off)" mark. The
    // safety clip counts as on only together with the limiter.
    drawLegend (g, p,
                { { kDynamicEq, stageName ("dynamic EQ", s.deqOn) },
                  { kAutoLevel, stageName ("Auto Level", s.alOn) },
                  { kCompressor, stageName ("compressor", s.compOn) },
                  { kLimiter, stageName ("limiter", s.limOn) },
                  { kSafetyClip, stageName ("safety clip depth", s.limOn && s.limSafeClip) } });
}

void drawTitle (juce::Graphics& g, const RenderReport& r)
{
    g.setColour (velui::ink);
    g.setFont (velui::displayFont (24.0f, true, 0.06f));
    g.drawText ("CORVANE RENDER", Rect (24.0f, 14.0f, 260.0f, 32.0f), Justification::centredLeft, false);
    juce::String subtitle = r.inputName;
    // describeRender leaves the output name empty when no audio is written, and the title then
    // names the input alone.
    if (r.outputName.isNotEmpty())
        subtitle << "   rendered to " << r.outputName;
    velui::drawLabel (g, subtitle, Rect (290.0f, 20.0f, 1286.0f, 22.0f), Justification::centredLeft, velui::inkSoft,
                      14.0f);
}
} // namespace

juce::Image paintRenderPlot (const RenderReport& r)
{
    // Glyphs are cached and shared by every picture, so one is drawn at a time.
    static std::mutex drawing;
    // Held until the image is returned, so renders running side by side queue here; the encoding
    // and writing in writeRenderPlot happen outside it.
    const std::lock_guard<std::mutex> lock (drawing);

    const auto layout = RenderPlotLayout::forReport (r);
    // The software image type keeps the pixels in ordinary memory instead of a native image of the
    // platform.
    juce::Image image (juce::Image::RGB, RenderPlotLayout::kWidth, RenderPlotLayout::kHeight, true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (velui::paper);
    drawTitle (g, r);
    // Before the panels, so that the time lines lie under the curves.
    drawTimeAxis (g, layout);
    drawLoudness (g, layout, r);
    drawPeaks (g, layout, r);
    drawGainChange (g, layout, r);
    drawRenderFigures (g, layout.figures, r);
    return image;
}

juce::String writeRenderPlot (const juce::File& file, const RenderReport& report)
{
    const auto image = paintRenderPlot (report);
    juce::FileOutputStream stream (file);
    // JUCE opens an existing file for appending, so the stream is moved to the start and the old
    // contents cut off; otherwise the picture would follow whatever the file already held.
    if (stream.failedToOpen() || ! stream.setPosition (0) || stream.truncate().failed())
        return "cannot write the picture: " + file.getFullPathName();
    juce::PNGImageFormat png;
    // A failure may leave part of a picture behind in the file. writeOutputs passes a staged
    // temporary and returns on the error before committing, so that part does not reach the
    // target.
    if (! png.writeImageToStream (image, stream))
        return "writing the picture failed (disk full?): " + file.getFullPathName();
    return {};
}
