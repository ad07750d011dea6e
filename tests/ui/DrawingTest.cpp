// Renders kit components headlessly to PNG (in the build tree, under ui-snapshots/) and checks the pixels that
// prove the roles, colours and texts are drawn.
#include "UiTestSupport.h"

#include "ui/kit/BrandPanel.h"
#include "ui/kit/ChoiceSegment.h"
#include "ui/kit/ControlGuide.h"
#include "ui/kit/HintBar.h"
#include "ui/kit/Knob.h"
#include "ui/kit/Toggle.h"
#include "ui/kit/TopBar.h"
#include "ui/kit/Typefaces.h"

using juce::Colour;
using uitest::countPixels;
using uitest::near;

namespace
{

struct Drawing : public ::testing::Test
{
    velui::LookAndFeel lookAndFeel{ velui::sage, velui::paper };
    uitest::ParameterHost host;

    // Paints with a function into a paper image, the way a component's paint would.
    template <typename Paint>
    juce::Image paintInto (int width, int height, Paint&& paint)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (velui::paper);
        paint (g);
        return image;
    }
};

juce::Point<int> polar (juce::Point<float> c, float radius, float angle)
{
    // The pixel whose square contains the point.
    return juce::Point<float> (c.x + radius * std::sin (angle), c.y - radius * std::cos (angle)).toInt();
}

} // namespace

TEST_F (Drawing, KnobShowsValueRingAndPointerInTheStateColours)
{
    // A 59 px slider gives r = 55 px: scale 1, the knob at its design size, centred at (29.5, 29.5).
    const juce::Rectangle<float> r (2.0f, 2.0f, 55.0f, 55.0f);
    const auto c = r.getCentre();
    const auto start = velui::Knob::rotaryStartAngle;
    const auto end = velui::Knob::rotaryEndAngle;
    const auto at = [&] (float proportion) { return start + proportion * (end - start); };

    struct Case
    {
        float position;
        bool enabled;
        bool ring;
        Colour ringColour, pointerColour;
    };
    const Case cases[] = {
        { 0.75f, true, true, Colour (0xff7e9a88), Colour (0xff425248) },
        { 0.75f, false, true, Colour (0xffb3c4b8), Colour (0xff8f8a7e) },
        { 0.0f, true, false, {}, Colour (0xff425248) },
    };

    for (const auto& k : cases)
    {
        const auto image = paintInto (59, 59,
                                      [&] (juce::Graphics& g)
                                      { velui::LookAndFeel::drawKnob (g, r, k.position, start, end, k.enabled); });

        const auto ringPixel = image.getPixelAt (polar (c, 21.0f, at (0.3f)).x, polar (c, 21.0f, at (0.3f)).y);
        EXPECT_EQ (near (ringPixel, k.ringColour, 8), k.ring)
            << k.position << " " << k.enabled << " " << ringPixel.toDisplayString (true);

        const auto pointer = polar (c, 7.0f, at (k.position));
        EXPECT_TRUE (near (image.getPixelAt (pointer.x, pointer.y), k.pointerColour, 12))
            << k.position << " " << k.enabled;

        // The cap's gradient runs from pale green-grey at the upper left to the darker sage at the lower right.
        const auto capLight = image.getPixelAt ((int) (c.x - 7.0f), (int) (c.y - 8.0f));
        const auto capDark = image.getPixelAt ((int) (c.x + 9.0f), (int) (c.y + 9.0f));
        EXPECT_GT (capLight.getBrightness(), capDark.getBrightness());
        EXPECT_GT (capDark.getGreen(), capDark.getRed());
    }
}

TEST_F (Drawing, KnobComponentDrawsFaceValueTextAndCaption)
{
    velui::Knob knob (host.tree, "limOutput", "Output", false);
    host.hostSet ("limOutput", 5.0f);
    const auto image = uitest::render (knob, lookAndFeel, 76, 100, "knob-output");

    // Caption strip (82..100) holds inkSoft text, the value text box (60..81) ink text, the face is not paper.
    EXPECT_GT (countPixels (image, { 0, 82, 76, 18 }, velui::inkSoft, 60), 15);
    EXPECT_TRUE (uitest::textIsDrawnIn (knob, lookAndFeel, 76, 100, { 0, 82, 76, 18 }, velui::inkSoft, velui::ink));
    EXPECT_GT (countPixels (image, { 0, 60, 76, 21 }, velui::ink, 60), 30);
    EXPECT_TRUE (uitest::textIsDrawnIn (knob, lookAndFeel, 76, 100, { 0, 60, 76, 21 }, velui::ink, velui::inkSoft));
    EXPECT_FALSE (near (image.getPixelAt (38, 30), velui::paper, 10));

    // The compact knob: the face at the left, the value text in ink beside it, the caption under both.
    velui::Knob compact (host.tree, "alTarget", "Target", true);
    const auto compactImage = uitest::render (compact, lookAndFeel, 66, 58, "knob-compact");
    EXPECT_FALSE (near (compactImage.getPixelAt (14, 28), velui::paper, 10));
    EXPECT_GT (countPixels (compactImage, { 34, 22, 32, 14 }, velui::ink, 110), 15);
    EXPECT_TRUE (uitest::textIsDrawnIn (compact, lookAndFeel, 66, 58, { 34, 22, 32, 14 }, velui::ink, velui::inkSoft));
    EXPECT_GT (countPixels (compactImage, { 14, 40, 40, 12 }, velui::inkSoft, 110), 15);
    EXPECT_TRUE (uitest::textIsDrawnIn (compact, lookAndFeel, 66, 58, { 14, 40, 40, 12 }, velui::inkSoft, velui::ink));
    EXPECT_EQ (countPixels (compactImage, { 0, 0, 66, 14 }, velui::ink, 110), 0); // nothing above the face

    // A four-times enlargement for a person to look at the drawing.
    knob.setLookAndFeel (&lookAndFeel);
    EXPECT_TRUE (velui::writeSnapshotPng (knob, 76, 100, uitest::snapshotFile ("knob-output-x4"), 4.0f));
    knob.setLookAndFeel (nullptr);
}

TEST_F (Drawing, SegmentLightsTheChosenButtonInTheAccent)
{
    velui::ChoiceSegment segment (host.tree, "deqCrest"); // default "4", index 3
    const auto image = uitest::render (segment, lookAndFeel, 300, 26, "segment-deqCrest");

    for (int i = 0; i < segment.getNumButtons(); ++i)
    {
        const auto b = segment.getButton (i).getBounds();
        const auto fill = image.getPixelAt (b.getX() + 4, 4);
        EXPECT_TRUE (near (fill, i == 3 ? velui::sage : velui::paper, 4)) << i;
    }

    // The lit button's text is paper on sage; the others' ink on paper.
    const auto lit = segment.getButton (3).getBounds().reduced (4);
    EXPECT_GT (countPixels (image, lit, velui::paper, 40), 10);
    EXPECT_GT (countPixels (image, segment.getButton (0).getBounds().reduced (4), velui::ink, 60), 10);
    EXPECT_TRUE (uitest::textIsDrawnIn (segment, lookAndFeel, 300, 26, segment.getButton (0).getBounds().reduced (4),
                                        velui::ink, velui::inkSoft));
}

TEST_F (Drawing, ButtonStatesFillAndFrameAsTheirRolesSay)
{
    struct Case
    {
        const char* name;
        const char* role;
        bool on;
        bool enabled;
        Colour fill, frame, text;
    };
    const Case cases[] = {
        { "danger-on", "danger", true, true, velui::sage, velui::sage, velui::paper },
        { "danger-off", "danger", false, true, velui::paper, velui::ink, velui::ink },
        { "ink-on", "ink", true, true, velui::ink, velui::ink, velui::paper },
        { "disabled-on", "ink", true, false, velui::rule, velui::rule, velui::inkSoft },
        { "disabled-off", "ink", false, false, velui::paper, velui::rule, velui::inkSoft },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        velui::Toggle toggle (host.tree, "noSuchParameter", "BYPASS", c.role);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        toggle.setEnabled (c.enabled);
        const auto image = uitest::render (toggle, lookAndFeel, 86, 32, juce::String ("toggle-") + c.name);

        EXPECT_TRUE (near (image.getPixelAt (4, 4), c.fill, 4));
        EXPECT_TRUE (near (image.getPixelAt (40, 1), c.frame, 40));
        EXPECT_GT (countPixels (image, { 10, 8, 66, 16 }, c.text, 40), 10);
        // Dark text on a lighter face: ink and soft ink told apart.
        if (c.text == velui::ink || c.text == velui::inkSoft)
            EXPECT_TRUE (uitest::textIsDrawnIn (toggle, lookAndFeel, 86, 32, { 10, 8, 66, 16 }, c.text,
                                                c.text == velui::ink ? velui::inkSoft : velui::ink));
    }
}

TEST_F (Drawing, TopBarShowsTheBypassedBadgeInTheAccent)
{
    velui::TopBar bar;
    juce::ComboBox presetBox;
    presetBox.addItem ("Mastering Glue", 2);
    presetBox.setSelectedId (2, juce::dontSendNotification);
    velui::Toggle bypass (host.tree, "bypass", "BYPASS", "danger");
    host.hostSet ("bypass", 1.0f);
    bar.setLeading (presetBox);
    bar.setTrailing (bypass);
    bar.setActiveSlot (0);

    bar.setStatus ("BYPASSED", true);
    bar.setSize (852, 32);
    auto badge = bar.getBadgeArea();
    const auto image = uitest::render (bar, lookAndFeel, 852, 32, "topbar-bypassed");

    EXPECT_FLOAT_EQ (badge.getRight(), 654.0f);
    EXPECT_GT (badge.getWidth(), 60.0f);
    EXPECT_LT (badge.getWidth(), 120.0f);
    EXPECT_TRUE (near (image.getPixelAt ((int) badge.getX() + 3, 16), velui::sage, 2));
    EXPECT_GT (countPixels (image, badge.toNearestInt().reduced (6, 8), velui::paper, 40), 20);
    EXPECT_TRUE (near (image.getPixelAt ((int) badge.getX() - 4, 16), velui::paper, 2)); // nothing left of it
    EXPECT_TRUE (near (image.getPixelAt (244, 4), velui::ink, 4));                       // A is lit
    EXPECT_TRUE (near (image.getPixelAt (670, 4), velui::sage, 4));                      // BYPASS on, danger role

    // Not emphasised: right-aligned inkSoft text and no badge.
    bar.setStatus (juce::String::fromUTF8 (u8"AUTO-HANDOFF \u00b7 1+2+3"), false);
    const auto plain = uitest::render (bar, lookAndFeel, 852, 32, "topbar-handoff");
    EXPECT_EQ (countPixels (plain, bar.getStatusArea(), velui::sage, 6), 0);
    EXPECT_GT (countPixels (plain, { 554, 8, 100, 16 }, velui::inkSoft, 50), 20);
    EXPECT_TRUE (uitest::textIsDrawnIn (bar, lookAndFeel, 852, 32, { 554, 8, 100, 16 }, velui::inkSoft, velui::ink));
    EXPECT_EQ (countPixels (plain, { 384, 8, 100, 16 }, velui::inkSoft, 50), 0);
}

TEST_F (Drawing, HintBarShowsEnglishJapaneseAndTheStripe)
{
    velui::HintBar bar;
    const auto* entry = velui::findGuideEntry ("alOn");
    ASSERT_NE (entry, nullptr);
    bar.setText (juce::String::fromUTF8 (entry->textEn), juce::String::fromUTF8 (entry->textJa));

    const auto english = uitest::render (bar, lookAndFeel, 852, 30, "hintbar-en");
    EXPECT_TRUE (uitest::textIsDrawnIn (bar, lookAndFeel, 852, 30, { 14, 4, 660, 22 }, velui::ink, velui::inkSoft));
    uitest::click (bar.languageButton);
    const auto japanese = uitest::render (bar, lookAndFeel, 852, 30, "hintbar-jp");
    EXPECT_TRUE (uitest::textIsDrawnIn (bar, lookAndFeel, 852, 30, { 14, 4, 660, 22 }, velui::ink, velui::inkSoft));
    uitest::click (bar.guideButton);
    const auto off = uitest::render (bar, lookAndFeel, 852, 30, "hintbar-jp-off");
    EXPECT_TRUE (uitest::textIsDrawnIn (bar, lookAndFeel, 852, 30, { 14, 4, 300, 22 }, velui::inkSoft, velui::ink));

    for (const auto* image : { &english, &japanese, &off })
    {
        EXPECT_TRUE (near (image->getPixelAt (1, 15), velui::sage, 2));
        // The text stops 176 px short of the right edge; the buttons live there.
        EXPECT_EQ (countPixels (*image, { 677, 0, 15, 30 }, velui::ink, 30), 0);
    }

    // Long texts are cut with an ellipsis, so text reaches the end of its area in both languages.
    // (Small text: a pixel counts as text when it is within 110 of the text colour on every channel.)
    const auto englishText = countPixels (english, { 14, 4, 660, 22 }, velui::ink, 110);
    const auto japaneseText = countPixels (japanese, { 14, 4, 660, 22 }, velui::ink, 110);
    EXPECT_GT (englishText, 800);
    EXPECT_GT (japaneseText, 800);
    EXPECT_GT (countPixels (english, { 600, 4, 76, 22 }, velui::ink, 110), 40);
    EXPECT_GT (countPixels (japanese, { 600, 4, 76, 22 }, velui::ink, 110), 40);
    EXPECT_GT (countPixels (off, { 14, 4, 300, 22 }, velui::inkSoft, 110), 300);
    EXPECT_EQ (countPixels (off, { 400, 4, 270, 22 }, velui::inkSoft, 110), 0); // the off message is short

    // Under a foreign look-and-feel the stripe is ink.
    juce::LookAndFeel_V4 plain;
    const auto foreign = uitest::render (bar, plain, 400, 30, "hintbar-foreign");
    EXPECT_TRUE (near (foreign.getPixelAt (1, 15), velui::ink, 4));
}

TEST_F (Drawing, BrandPanelDrawsOnSageWithTheLogoOnlyWhenTall)
{
    velui::BrandPanel panel (velui::corvaneProduct());
    panel.compact = true;
    const auto tall = uitest::render (panel, lookAndFeel, 236, 492, "brandpanel-compact");

    EXPECT_TRUE (near (tall.getPixelAt (5, 5), velui::sage, 2));
    EXPECT_TRUE (near (tall.getPixelAt (30, 342 + 24 + 1), velui::paper, 4));   // first logo bar
    EXPECT_TRUE (near (tall.getPixelAt (40, 342 + 46 + 1), velui::paper, 4));   // second bar, 0.62 of the width
    EXPECT_TRUE (near (tall.getPixelAt (80, 342 + 46 + 1), velui::sage, 4));    // ... which ends at x 71.6
    EXPECT_TRUE (near (tall.getPixelAt (100, 74), velui::paper, 4));            // rule under the tagline
    EXPECT_GT (countPixels (tall, { 22, 20, 180, 34 }, velui::paper, 40), 150); // wordmark
    EXPECT_GT (countPixels (tall, { 22, 92, 180, 33 }, velui::paper, 40), 150); // title
    EXPECT_GT (countPixels (tall, { 214, 22, 13, 100 }, velui::paper, 90), 40); // vertical mark at the right

    const auto shortPanel = uitest::render (panel, lookAndFeel, 236, 360, "brandpanel-360");
    EXPECT_TRUE (near (shortPanel.getPixelAt (30, 210 + 24 + 1), velui::sage, 2));

    // The detail view's tall panel: the texts spread a little, the logo stays near the bottom above the footer,
    // and the middle is left empty.
    panel.compact = false;
    const auto detail = uitest::render (panel, lookAndFeel, 236, 1012, "brandpanel-detail");
    EXPECT_TRUE (near (detail.getPixelAt (5, 5), velui::sage, 2));
    EXPECT_GT (countPixels (detail, { 22, 28, 180, 30 }, velui::paper, 40), 150);  // wordmark
    EXPECT_GT (countPixels (detail, { 22, 116, 180, 36 }, velui::paper, 40), 150); // title
    EXPECT_GT (countPixels (detail, { 22, 860, 90, 80 }, velui::paper, 40), 100);  // logo bars
    EXPECT_EQ (countPixels (detail, { 0, 200, 200, 640 }, velui::paper, 90), 0);
}

TEST_F (Drawing, TooltipAndSectionHeader)
{
    const auto tip = paintInto (
        300, 40, [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, "Lim Output  |  Shift+drag: fine", 300, 40); });
    EXPECT_TRUE (near (tip.getPixelAt (2, 2), velui::ink, 2));
    EXPECT_GT (countPixels (tip, { 8, 5, 284, 30 }, velui::paper, 60), 30);

    // A tooltip too small for its text keeps the text inside its margins: nothing but the ink fill is drawn.
    const auto small = paintInto (10, 6, [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, "Lim Output", 10, 6); });
    EXPECT_EQ (countPixels (small, { 0, 0, 10, 6 }, velui::ink, 2), 10 * 6);

    const auto header = paintInto (600, 16,
                                   [] (juce::Graphics& g) {
                                       velui::drawSectionHeader (g, "2  Compressor", { 0.0f, 0.0f, 600.0f, 16.0f });
                                   });
    EXPECT_GT (countPixels (header, { 0, 0, 100, 16 }, velui::ink, 40), 30);
    constexpr int kLarge = uitest::kTextColourScale;
    const auto largeHeader =
        paintInto (600 * kLarge, 16 * kLarge,
                   [] (juce::Graphics& g)
                   {
                       g.addTransform (juce::AffineTransform::scale ((float) kLarge));
                       velui::drawSectionHeader (g, "2  Compressor", { 0.0f, 0.0f, 600.0f, 16.0f });
                   });
    EXPECT_TRUE (uitest::darkestIs (largeHeader, { 0, 0, 100 * kLarge, 16 * kLarge }, velui::ink, velui::inkSoft));
    // The hairline: ink at half alpha over paper, one pixel at mid-height, to the right end.
    const auto hairline = velui::paper.overlaidWith (velui::ink.withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (near (header.getPixelAt (590, 8), hairline, 4));
    EXPECT_TRUE (near (header.getPixelAt (590, 4), velui::paper, 2));
}

TEST_F (Drawing, SnapshotHelperWritesAPngOfTheRequestedSize)
{
    velui::HintBar bar;
    bar.setLookAndFeel (&lookAndFeel);
    const auto file = uitest::snapshotFile ("snapshot-helper");
    ASSERT_TRUE (velui::writeSnapshotPng (bar, 320, 28, file));
    bar.setLookAndFeel (nullptr);

    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 320);
    EXPECT_EQ (image.getHeight(), 28);
    EXPECT_TRUE (near (image.getPixelAt (1, 14), velui::sage, 2));

    EXPECT_EQ (velui::renderSnapshot (bar, 64, 20, 2.0f).getWidth(), 128);
}

TEST_F (Drawing, ComboBoxAndPopupMenuAreFlatPaperWithInkFrames)
{
    juce::ComboBox box;
    box.addItem ("Transparent Peak", 3);
    box.setSelectedId (3, juce::dontSendNotification);
    const auto image = uitest::render (box, lookAndFeel, 230, 32, "combobox");

    EXPECT_TRUE (near (image.getPixelAt (1, 16), velui::ink, 30)); // 1.4 px frame
    EXPECT_TRUE (near (image.getPixelAt (5, 5), velui::paper, 2));
    EXPECT_TRUE (near (image.getPixelAt (212, 15), velui::ink, 30));  // the arrow under x = width - 18
    EXPECT_TRUE (near (image.getPixelAt (212, 20), velui::paper, 2)); // ... pointing down, ending at my + 3
    EXPECT_GT (countPixels (image, { 8, 1, 196, 30 }, velui::ink, 110), 100);
    EXPECT_TRUE (uitest::textIsDrawnIn (box, lookAndFeel, 230, 32, { 8, 1, 196, 30 }, velui::ink, velui::inkSoft));

    const auto menu =
        paintInto (120, 80, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 120, 80); });
    EXPECT_TRUE (near (menu.getPixelAt (0, 40), velui::ink, 2));
    EXPECT_TRUE (near (menu.getPixelAt (60, 40), velui::paper, 2));
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr().get(), velui::typefaces()[0].get());
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.5f);
}
