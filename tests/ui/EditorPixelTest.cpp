// Rendered pixels of both views: a meter fill for a known level, a lit lamp, an off stage's disc, the panels.
#include "EditorTestSupport.h"

#include "ui/editor/EditorLayout.h"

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
    publish (
        [] (TelemetryRecord& t)
        {
            t.inPeakDb[0] = -30.0f; // half of the -60..0 scale
            t.clipInLatched[0] = true;
        });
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

    // The status line's rule at H - 60 and the note line under the switches.
    EXPECT_TRUE (near (image.getPixelAt (600, 568), velui::rule, 12));
    EXPECT_GT (uitest::countPixels (image, { 262, 395, 300, 16 }, velui::inkMuted, 60), 20);

    // Background, brand panel and the rule under the hint bar.
    EXPECT_TRUE (near (image.getPixelAt (250, 300), velui::paper));
    EXPECT_TRUE (near (image.getPixelAt (100, 250), velui::sage, 20));
    EXPECT_TRUE (near (image.getPixelAt (500, 87), velui::ink));
}

TEST_F (EditorFixture, DetailSnapshotShowsTheSignalFlowAndTheBars)
{
    publish (
        [] (TelemetryRecord& t)
        {
            t.outPeakDb[1] = 0.0f; // a full bar
            t.clipOutLatched[1] = true;
        });
    setParameter ("limOn", 0.0f);
    editor->setDetailView (true);
    editor->refreshDisplay();

    const auto image = snapshot();
    writePng (image, "editor-detail");
    ASSERT_EQ (image.getHeight(), 1120);

    // Output R at X + 120 = 1094, as tall as in the compact view: full from 310 - 1.6 - 172.8 = 135.6 to 308.4.
    EXPECT_TRUE (near (image.getPixelAt (1105, 137), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (1105, 307), velui::sage));
    EXPECT_TRUE (near (image.getPixelAt (1097, 316), velui::paper));

    EXPECT_TRUE (near (image.getPixelAt (974 + 112 + 4, 110), velui::sage)); // CLIP OUT
    EXPECT_TRUE (near (image.getPixelAt (694 + 14, 195), velui::rule));      // limiter disc off
    EXPECT_TRUE (near (image.getPixelAt (478 + 14, 195), velui::sage));      // compressor disc on

    // Signal-flow rows: DE-CLIP off (rule outline), DYNAMIC EQ on (ink outline), LIMITER off.
    EXPECT_TRUE (near (image.getPixelAt (1200, 778), velui::rule, 12));
    EXPECT_TRUE (near (image.getPixelAt (1200, 806), velui::ink, 12));
    EXPECT_TRUE (near (image.getPixelAt (1200, 890), velui::rule, 12));
    // The status line's rule at H - 60; no note line where the detail page starts.
    EXPECT_TRUE (near (image.getPixelAt (600, 1060), velui::rule, 12));
    EXPECT_EQ (uitest::countPixels (image, { 262, 396, 300, 3 }, velui::inkMuted, 60), 0);

    // The rule across the detail page.
    EXPECT_TRUE (near (image.getPixelAt (1250, 392), velui::ink));
}

TEST_F (EditorFixture, CachedImagesOfTheControlsFollowTheirValues)
{
    editor->setDetailView (true);
    const auto before = snapshot();
    const auto knob = editor->knob ("limCeiling").getBounds();

    setParameter ("limCeiling", -6.0f);
    const auto after = snapshot();

    int changed = 0;
    for (int y = knob.getY(); y < knob.getBottom(); ++y)
        for (int x = knob.getX(); x < knob.getRight(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++changed;
    EXPECT_GT (changed, 100);

    // Nothing else moved: the neighbouring knob is the same pixel for pixel.
    const auto neighbour = editor->knob ("limVernier").getBounds();
    for (int y = neighbour.getY(); y < neighbour.getBottom(); y += 3)
        for (int x = neighbour.getX(); x < neighbour.getRight(); x += 3)
            ASSERT_EQ (before.getPixelAt (x, y), after.getPixelAt (x, y));
}

TEST (EditorKnobCache, CopiedKnobBodyMatchesTheDrawnOne)
{
    velui::LookAndFeel lookAndFeel (velui::sage, velui::paper);
    const juce::Rectangle<float> faces[] = { { 2.0f, 2.0f, 100.0f, 50.0f },
                                             { 2.0f, 2.0f, 62.0f, 40.0f },
                                             { 2.0f, 2.0f, 91.0f, 50.0f } };

    for (const auto& face : faces)
    {
        for (float position : { 0.0f, 0.37f, 1.0f })
        {
            juce::Image drawn (juce::Image::ARGB, 110, 60, true), copied (juce::Image::ARGB, 110, 60, true);
            for (auto* image : { &drawn, &copied })
            {
                juce::Graphics g (*image);
                g.fillAll (velui::paper);
            }
            {
                juce::Graphics g (drawn);
                velui::LookAndFeel::drawKnob (g, face, position, velui::Knob::rotaryStartAngle,
                                              velui::Knob::rotaryEndAngle, true);
            }
            for (int pass = 0; pass < 2; ++pass) // the second pass uses the stored body
            {
                juce::Graphics g (copied);
                g.fillAll (velui::paper);
                lookAndFeel.drawCachedKnob (g, face, position, velui::Knob::rotaryStartAngle,
                                            velui::Knob::rotaryEndAngle, true);
            }

            int worst = 0;
            juce::Point<int> where;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 110; ++x)
                {
                    const auto a = drawn.getPixelAt (x, y), b = copied.getPixelAt (x, y);
                    const auto d =
                        std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()) });
                    if (d > worst)
                    {
                        worst = d;
                        where = { x, y };
                    }
                }
            EXPECT_LE (worst, 2) << face.toString() << " at " << position << ", pixel " << where.toString() << " "
                                 << drawn.getPixelAt (where.x, where.y).toString() << " / "
                                 << copied.getPixelAt (where.x, where.y).toString();
        }
    }
}

// Between two stage cards an arrow of at least 10 px that stops 2 px short of the next card's frame.
TEST_F (EditorFixture, StageArrowsStandClearBetweenTheCards)
{
    for (const bool detail : { false, true })
    {
        SCOPED_TRACE (detail ? "detail" : "compact");
        editor->setDetailView (detail);
        const auto image = snapshot();
        // The 1.4 px shaft centred on y 228 covers its two pixel rows by 70 %.
        const auto isInk = [&] (int x, int y) { return near (image.getPixelAt (x, y), velui::ink, 100); };

        // Left of the meters, the cards' side frames are the only ink on a row just above their bottom edge.
        std::vector<int> frames;
        for (int x = 262; x < editorlayout::meterPanelX (editor->getWidth(), detail) - 14; ++x)
            if (isInk (x, 276) && ! isInk (x - 1, 276))
                frames.push_back (x);
        ASSERT_EQ (frames.size(), 6u);

        for (int card = 0; card < 2; ++card)
        {
            int x = frames[(size_t) (2 * card + 1)];
            const int next = frames[(size_t) (2 * card + 2)];
            while (x < next && isInk (x, 228))
                ++x; // the card's own frame
            while (x < next && ! isInk (x, 228))
                ++x;
            const int start = x;
            while (x < next && isInk (x, 228))
                ++x;
            EXPECT_GE (x - start, 10) << "arrow " << card;
            EXPECT_GE (next - x, 2) << "arrow " << card << " ends at " << x << ", next card at " << next;
        }
    }
}
