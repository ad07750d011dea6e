#include "RenderPlotFigures.h"

#include "RenderReport.h"
#include "ui/kit/LookAndFeel.h"

using Rect = juce::Rectangle<float>;
using juce::Justification;

void drawRenderFigures (juce::Graphics& g, juce::Rectangle<float> box, const RenderReport& r)
{
    g.setColour (velui::rule);
    g.drawRect (box, 1.0f);
    auto area = box.reduced (18.0f, 14.0f);
    constexpr float kRow = 19.0f, kLabel = 128.0f, kColumn = 62.0f;
    const auto text = [&] (const juce::String& s, Rect where, juce::Colour colour, bool bold = false)
    {
        g.setColour (colour);
        g.setFont (velui::textFont (12.5f, bold, 0.04f));
        g.drawFittedText (s, where.toNearestInt(), Justification::topLeft, 3, 1.0f);
    };
    const auto number = [&] (const juce::String& s, Rect where)
    {
        g.setColour (velui::ink);
        g.setFont (velui::displayFont (13.0f, false, 0.0f));
        g.drawText (s, where, Justification::centredRight, false);
    };
    const auto header = [&] (const juce::String& title)
    {
        velui::drawSectionHeader (g, title, area.removeFromTop (18.0f));
        area.removeFromTop (6.0f);
    };
    const auto row = [&] (const juce::String& label, const juce::String& reading)
    {
        const bool wraps =
            velui::textFont (12.5f, false, 0.04f).getStringWidthFloat (reading) > area.getWidth() - kLabel;
        auto line = area.removeFromTop (wraps ? 2.0f * kRow : kRow);
        text (label, line.removeFromLeft (kLabel), velui::inkSoft);
        text (reading, line, velui::ink);
    };

    header ("LOUDNESS AND PEAKS");
    {
        auto line = area.removeFromTop (kRow);
        line.removeFromLeft (kLabel);
        for (const char* side : { "input", "output" })
            velui::drawLabel (g, side, line.removeFromLeft (kColumn), Justification::centredRight, velui::inkSoft,
                              11.5f);
    }
    for (const auto& m : measurementRows (r))
    {
        auto line = area.removeFromTop (kRow);
        text (m.label, line.removeFromLeft (kLabel), velui::inkSoft);
        number (m.input, line.removeFromLeft (kColumn));
        number (m.output, line.removeFromLeft (kColumn));
        text (m.unit, line.withTrimmedLeft (10.0f), velui::inkSoft);
    }
    area.removeFromTop (12.0f);

    header ("STAGES");
    for (const auto& [label, reading] : stageRows (r))
        row (label, reading);
    area.removeFromTop (12.0f);

    header ("RENDER");
    const auto& s = r.engineSettings;
    row ("sample rate", juce::String (r.sampleRate, 0) + " Hz, " + (r.inputChannels == 1 ? "mono" : "stereo") + " in");
    row ("length", juce::String (r.lengthSamples / r.sampleRate, 2) + " s");
    if (r.outputName.isNotEmpty())
        row ("written as", describeOutputFormat (r.outputFormat));
    row ("block / latency", juce::String (r.blockSize) + " / " + juce::String (r.latencySamples) + " samples ("
                                + juce::String (1000.0 * r.latencySamples / r.sampleRate, 2) + " ms)");
    row ("ceiling", formatDecibels (s.limCeiling, 1) + " dBFS" + (s.limOn ? "" : " (limiter off)"));
    row ("Auto Level", s.alOn ? "target " + formatDecibels (s.alTarget, 1) + " LUFS" : juce::String ("off"));
    area.removeFromTop (12.0f);

    header ("SETTINGS");
    if (r.settings.empty())
        row ("", "the plug-in's defaults");
    const bool warned = truncationWarning (r).isNotEmpty();
    for (size_t i = 0; i < r.settings.size(); ++i)
    {
        // The rest in one line when the box is full.
        if (area.getHeight() < kRow * (warned ? 6.0f : 2.0f) && i + 1 < r.settings.size())
        {
            row ("", "and " + juce::String ((int) (r.settings.size() - i)) + " more settings");
            break;
        }
        row (r.settings[i].first, r.settings[i].second);
    }

    if (const auto warning = truncationWarning (r); warning.isNotEmpty())
    {
        area.removeFromTop (12.0f);
        header ("WARNING");
        text (warning, area.removeFromTop (kRow * 3.0f), velui::ink, true);
    }

    velui::drawLabel (g, "loudness and peaks: libebur128 (ITU-R BS.1770-4) per 100 ms",
                      Rect (box.getX() + 18.0f, box.getBottom() - 48.0f, box.getWidth() - 36.0f, 14.0f),
                      Justification::centredLeft, velui::inkSoft, 10.5f);
    velui::drawLabel (g, "stages: the plug-in's own readings, block by block",
                      Rect (box.getX() + 18.0f, box.getBottom() - 30.0f, box.getWidth() - 36.0f, 14.0f),
                      Justification::centredLeft, velui::inkSoft, 10.5f);
}
