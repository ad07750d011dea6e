// Rendered pixels of both views: a meter fill for a known level, a lit lamp, an off stage's disc, the panels.
#include "EditorTestSupport.h"

using editortest::EditorFixture;
using uitest::near;

namespace
{

void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = uitest::snapshotFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    EXPECT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream));
}

} // namespace

TEST_F (EditorFixture, CompactSnapshotShowsMeterFillLampAndStageDiscs)
{
    auto& t = processor.telemetry;
    t.inPeakDb[0] = -30.0f; // half of the -60..0 scale
    t.clipInLatched[0] = true;
    setParameter ("compOn", 0.0f);
    editor->refreshDisplay();

    const auto image = snapshot();
    writePng (image, "editor-compact");
    ASSERT_EQ (image.getWidth(), 1140);

    // Input L bar at X + 34 = 848; bar bottom 310, inner height 172.8: the fill ends at y 222.0.
    EXPECT_TRUE (near (image.getPixelAt (859, 300), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (859, 224), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (859, 220), velui::paper));
    // Input R has no signal: paper inside the outline.
    EXPECT_TRUE (near (image.getPixelAt (887, 300), velui::paper));

    // CLIP IN lit in accent, CLIP OUT dark (paper) at their left ends.
    EXPECT_TRUE (near (image.getPixelAt (853, 110), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (929, 110), velui::paper));

    // Stage discs: EQ on (accent), the compressor off (rule); left part of each disc, away from the digit.
    EXPECT_TRUE (near (image.getPixelAt (262 + 14, 195), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (440 + 14, 195), velui::rule));

    // Background, brand panel and the rule under the hint bar.
    EXPECT_TRUE (near (image.getPixelAt (250, 300), velui::paper));
    EXPECT_TRUE (near (image.getPixelAt (100, 250), velui::sage, 20));
    EXPECT_TRUE (near (image.getPixelAt (500, 87), velui::ink));
}

TEST_F (EditorFixture, DetailSnapshotShowsTheSignalFlowAndShorterBars)
{
    auto& t = processor.telemetry;
    t.outPeakDb[1] = 0.0f; // a full bar
    t.clipOutLatched[1] = true;
    setParameter ("limOn", 0.0f);
    editor->setDetailView (true);
    editor->refreshDisplay();

    const auto image = snapshot();
    writePng (image, "editor-detail");
    ASSERT_EQ (image.getHeight(), 1012);

    // Output R at X + 120 = 1094: full from 264 - 1.6 - 126.8 = 135.6 to 262.4.
    EXPECT_TRUE (near (image.getPixelAt (1105, 137), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (1105, 261), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (1105, 275), velui::paper));

    EXPECT_TRUE (near (image.getPixelAt (974 + 112 + 4, 110), velui::sage)); // CLIP OUT
    EXPECT_TRUE (near (image.getPixelAt (694 + 14, 195), velui::rule));      // limiter disc off
    EXPECT_TRUE (near (image.getPixelAt (478 + 14, 195), velui::sage));      // compressor disc on

    // Signal-flow rows: DE-CLIP off (rule outline), DYNAMIC EQ on (ink outline), LIMITER off.
    EXPECT_TRUE (near (image.getPixelAt (1200, 778), velui::rule, 12));
    EXPECT_TRUE (near (image.getPixelAt (1200, 806), velui::ink, 12));
    EXPECT_TRUE (near (image.getPixelAt (1200, 890), velui::rule, 12));
    // The rule across the detail page.
    EXPECT_TRUE (near (image.getPixelAt (1250, 392), velui::ink));
}
