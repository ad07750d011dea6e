/*
 * Fills the box of figures as one column that is used up from the top. A FigureColumn holds the
 * part still free, and each section cuts its lines off it, so the order of calls in
 * drawRenderFigures is the order in the picture. Measurements, stage readings and the truncation
 * warning arrive already worded by the report, while the render facts are put together here. The
 * settings have no fixed length, so they follow the other tables and stop early when little height
 * is left. The source notes are placed from the bottom edge and take nothing from the column.
 */
#include "RenderPlotFigures.h"

#include "RenderReport.h"
#include "ui/kit/LookAndFeel.h"

using Rect = juce::Rectangle<float>;
using juce::Justification;

namespace
{
constexpr float kRow = 19.0f, kLabel = 128.0f, kColumn = 62.0f;
// The space between two sections.
constexpr float kSectionGap = 12.0f;

// The box's inside, written from the top down: section headers, rows of a label and a reading, the table of
// figures in and out.
struct FigureColumn
{
    // The part of the box not yet written on; every line is removed from it before it is drawn, so
    // no two lines share a place.
    juce::Graphics& g;
    Rect area;

    // Wraps to at most three lines and, with a minimum scale of 1, does not squeeze the letters to
    // fit.
    void text (const juce::String& s, Rect where, juce::Colour colour, bool bold = false)
    {
        g.setColour (colour);
        g.setFont (velui::textFont (12.5f, bold, 0.04f));
        g.drawFittedText (s, where.toNearestInt(), Justification::topLeft, 3, 1.0f);
    }

    void number (const juce::String& s, Rect where)
    {
        g.setColour (velui::ink);
        g.setFont (velui::displayFont (13.0f, false, 0.0f));
        g.drawText (s, where, Justification::centredRight, false);
    }

    void header (const juce::String& title)
    {
        velui::drawSectionHeader (g, title, area.removeFromTop (18.0f));
        area.removeFromTop (6.0f);
    }

    // A reading too wide for its line takes two.
    void row (const juce::String& label, const juce::String& reading)
    {
        // Measured in the font text() draws readings with; if the two differ, the height reserved
        // no longer fits the text. In a column 370 wide the label leaves 242, so a reading 300
        // wide gets two rows, 38 high.
        const bool wraps =
            velui::textFont (12.5f, false, 0.04f).getStringWidthFloat (reading) > area.getWidth() - kLabel;
        auto line = area.removeFromTop (wraps ? 2.0f * kRow : kRow);
        text (label, line.removeFromLeft (kLabel), velui::inkSoft);
        text (reading, line, velui::ink);
    }

    void gap() { area.removeFromTop (kSectionGap); }
};

void drawLoudnessAndPeaks (FigureColumn& c, const RenderReport& r)
{
    c.header ("LOUDNESS AND PEAKS");
    {
        auto line = c.area.removeFromTop (kRow);
        // Only moves past the label column, so that the two names stand above their numbers.
        line.removeFromLeft (kLabel);
        for (const char* side : { "input", "output" })
            velui::drawLabel (c.g, side, line.removeFromLeft (kColumn), Justification::centredRight, velui::inkSoft,
                              11.5f);
    }
    for (const auto& m : measurementRows (r))
    {
        auto line = c.area.removeFromTop (kRow);
        c.text (m.label, line.removeFromLeft (kLabel), velui::inkSoft);
        c.number (m.input, line.removeFromLeft (kColumn));
        c.number (m.output, line.removeFromLeft (kColumn));
        c.text (m.unit, line.withTrimmedLeft (10.0f), velui::inkSoft);
    }
}

void drawStages (FigureColumn& c, const RenderReport& r)
{
    c.header ("STAGES");
    for (const auto& [label, reading] : stageRows (r))
        c.row (label, reading);
}

void drawRenderFacts (FigureColumn& c, const RenderReport& r)
{
    c.header ("RENDER");
    const auto& s = r.engineSettings;
    c.row ("sample rate",
           juce::String (r.sampleRate, 0) + " Hz, " + (r.inputChannels == 1 ? "mono" : "stereo") + " in");
    c.row ("length", juce::String (r.lengthSamples / r.sampleRate, 2) + " s");
    if (r.outputName.isNotEmpty())
        c.row ("written as", describeOutputFormat (r.outputFormat));
    c.row ("block / latency", juce::String (r.blockSize) + " / " + juce::String (r.latencySamples) + " samples ("
                                  + juce::String (1000.0 * r.latencySamples / r.sampleRate, 2) + " ms)");
    // The ceiling is shown even with the limiter off, and then says so.
    c.row ("ceiling", formatDecibels (s.limCeiling, 1) + " dBFS" + (s.limOn ? "" : " (limiter off)"));
    c.row ("Auto Level", s.alOn ? "target " + formatDecibels (s.alTarget, 1) + " LUFS" : juce::String ("off"));
}

void drawSettings (FigureColumn& c, const RenderReport& r)
{
    c.header ("SETTINGS");
    if (r.settings.empty())
        c.row ("", "the plug-in's defaults");
    // The warning is drawn below the settings, so it is looked up first: with one to come the list
    // stops at less than 114 of free height, otherwise at less than 38.
    const bool warned = truncationWarning (r).isNotEmpty();
    for (size_t i = 0; i < r.settings.size(); ++i)
    {
        // The rest in one line when the box is full.
        if (c.area.getHeight() < kRow * (warned ? 6.0f : 2.0f) && i + 1 < r.settings.size())
        {
            // The last setting is never folded away, as this line would take its place for
            // nothing. The count is therefore at least two: stopping at index 7 of 10 gives 3.
            c.row ("", "and " + juce::String ((int) (r.settings.size() - i)) + " more settings");
            break;
        }
        c.row (r.settings[i].first, r.settings[i].second);
    }
}

void drawTruncationWarning (FigureColumn& c, const RenderReport& r)
{
    if (const auto warning = truncationWarning (r); warning.isNotEmpty())
    {
        c.gap();
        c.header ("WARNING");
        // Three rows match the three lines text() allows.
        c.text (warning, c.area.removeFromTop (kRow * 3.0f), velui::ink, true);
    }
}

// Where the figures come from, at the foot of the box.
void drawSources (juce::Graphics& g, Rect box)
{
    velui::drawLabel (g, "loudness and peaks: libebur128 (ITU-R BS.1770-4) per 100 ms",
                      Rect (box.getX() + 18.0f, box.getBottom() - 48.0f, box.getWidth() - 36.0f, 14.0f),
                      Justification::centredLeft, velui::inkSoft, 10.5f);
    velui::drawLabel (g, "stages: the plug-in's own readings, block by block",
                      Rect (box.getX() + 18.0f, box.getBottom() - 30.0f, box.getWidth() - 36.0f, 14.0f),
                      Justification::centredLeft, velui::inkSoft, 10.5f);
}
} // namespace

void drawRenderFigures (juce::Graphics& g, juce::Rectangle<float> box, const RenderReport& r)
{
    g.setColour (velui::rule);
    g.drawRect (box, 1.0f);
    // Passed on by reference, so each section starts where the one before it stopped.
    FigureColumn column{ g, box.reduced (18.0f, 14.0f) };

    drawLoudnessAndPeaks (column, r);
    column.gap();
    drawStages (column, r);
    column.gap();
    drawRenderFacts (column, r);
    column.gap();
    drawSettings (column, r);
    // No gap before this call: the warning brings its own, and without one nothing is drawn.
    drawTruncationWarning (column, r);
    drawSources (g, box);
}
