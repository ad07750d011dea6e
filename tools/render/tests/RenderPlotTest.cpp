#include "DemoProgramme.h"
#include "RenderPlot.h"
#include "RenderPlotLayout.h"
#include "RenderReport.h"
#include "RenderTestSupport.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include "ui/kit/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace rendertest;

namespace
{
// Some pixel within one of (x, y) has `colour`, give or take the blending of an anti-aliased edge.
bool colourNear (const juce::Image& image, float x, float y, juce::Colour colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto p = image.getPixelAt ((int) std::floor (x) + dx, (int) std::floor (y) + dy);
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                    + std::abs (p.getBlue() - colour.getBlue())
                < 40)
                return true;
        }
    return false;
}

// The height of `db` in a panel, worked out here rather than asked of the layout.
float heightOf (const PlotPanel& panel, double db)
{
    return panel.area.getY() + (float) ((panel.topDb - db) / (panel.topDb - panel.bottomDb)) * panel.area.getHeight();
}
} // namespace

// The picture shows the readings the printed figures come from: the ceiling where the limiter held it, and
// the limiter's curve reaching its largest reduction where and when the report says it did.
TEST (RenderPlot, CurvesSitWhereTheFiguresSay)
{
    constexpr double kRate = 48000.0;
    const auto demo = makeDemoProgramme (kRate, 8.0);
    VelmoraCorvaneProcessor processor;
    const auto report = makeRenderReport (demo, renderThroughProcessor (processor, demo, kRate, 512), kRate);
    const auto image = paintRenderPlot (report);
    ASSERT_EQ (image.getWidth(), 1600);
    ASSERT_EQ (image.getHeight(), 900);

    const auto layout = RenderPlotLayout::forReport (report);
    const auto xOfStep = [&] (size_t step)
    {
        const auto& a = layout.gain.area;
        return a.getX() + (float) ((step + 0.5) * 0.1 / 8.0) * a.getWidth();
    };

    // The ceiling runs the whole width of the peaks panel (its label sits at the right end, above it).
    ASSERT_TRUE (report.engineSettings.limOn);
    const float ceilingY = heightOf (layout.peaks, report.engineSettings.limCeiling);
    for (float f = 0.05f; f < 0.8f; f += 0.05f)
        EXPECT_TRUE (
            colourNear (image, layout.peaks.area.getX() + f * layout.peaks.area.getWidth(), ceilingY, velui::ink))
            << "ceiling at " << f;

    // The largest limiter reduction of the report is one step's, and the curve goes down to it there.
    const auto& steps = report.stageSteps;
    ASSERT_EQ (steps.size(), 80u);
    const auto deepest = std::max_element (steps.begin(), steps.end(),
                                           [] (const auto& a, const auto& b) { return a.limMaxGrDb < b.limMaxGrDb; });
    EXPECT_EQ (deepest->limMaxGrDb, report.maxima.limMaxGrDb);
    ASSERT_GT (report.maxima.limMaxGrDb, 2.0f) << "the demo drives the limiter";
    const auto step = (size_t) (deepest - steps.begin());
    EXPECT_TRUE (colourNear (image, xOfStep (step), heightOf (layout.gain, -report.maxima.limMaxGrDb), velui::sage))
        << "limiter curve at step " << step;
    EXPECT_FALSE (colourNear (image, xOfStep (step), heightOf (layout.gain, report.maxima.limMaxGrDb), velui::sage))
        << "a reduction is drawn below 0 dB, never above";

    // The printed peak is the largest of the plotted ones.
    double plottedTruePeak = -1000.0;
    for (const auto& s : report.output.steps)
        plottedTruePeak = std::max (plottedTruePeak, s.truePeakDb);
    EXPECT_EQ (plottedTruePeak, report.output.truePeakDbtp);
}

// --plot writes a 1600 x 900 PNG, the same bytes for the same input, and never over the input or the output.
TEST_F (RendererTest, PlotFileIsWrittenAndRepeatable)
{
    const auto in = folder.getChildFile ("in.wav");
    writeAudio (in, noise (2, 48000, 12), 48000.0);
    const auto first = folder.getChildFile ("first.png"), second = folder.getChildFile ("second.png");
    for (const auto& png : { first, second })
    {
        const auto run = runRenderer ({ in.getFullPathName(), folder.getChildFile ("out.wav").getFullPathName(),
                                        "--plot", png.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
    }
    const auto picture = juce::ImageFileFormat::loadFrom (first);
    EXPECT_EQ (picture.getWidth(), 1600);
    EXPECT_EQ (picture.getHeight(), 900);
    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a) && second.loadFileAsData (b));
    EXPECT_TRUE (a == b) << "the same input draws the same picture";

    const auto fixtures = folderContents();
    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    for (const auto& [plot, message] : { std::pair{ out, "the picture and the output are the same file" },
                                         std::pair{ in.getFullPathName(), "is the input file itself" } })
    {
        const auto run = runRenderer ({ in.getFullPathName(), out, "--plot", plot });
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains (message)) << run.output;
        EXPECT_EQ (folderContents(), fixtures);
    }
}
