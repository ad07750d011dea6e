// Layout arithmetic of the kit components, as tables of cases.
#include "UiTestSupport.h"

#include "ui/kit/ChoiceSegment.h"
#include "ui/kit/HintBar.h"
#include "ui/kit/Knob.h"
#include "ui/kit/TopBar.h"

using juce::Rectangle;

TEST (Layout, SegmentWidthsFollowTextLengthWithOnePixelOverlap)
{
    struct Case
    {
        juce::StringArray texts;
        int width;
        // Ends are exclusive: { 0, 66 } and { 65, 155 } share pixel 65.
        std::vector<juce::Range<int>> expected;
    };
    const Case cases[] = {
        // Weights 46.6, 63 and 104 (sum 213.6): x 0, 65, 154.
        { { "abc", "abcde", "abcdefghij" }, 300, { { 0, 66 }, { 65, 155 }, { 154, 300 } } },
        { { "OFF", "2x", "4x" }, 150, { { 0, 58 }, { 57, 104 }, { 103, 150 } } },
        { { "only" }, 90, { { 0, 90 } } },
        { {}, 100, {} },
    };

    for (const auto& c : cases)
    {
        const auto spans = velui::ChoiceSegment::layoutButtons (c.texts, c.width);
        // Must stop on a mismatch, since the loop indexes both lists by the same number.
        ASSERT_EQ (spans.size(), c.expected.size()) << c.texts.joinIntoString (",");

        for (size_t i = 0; i < spans.size(); ++i)
            EXPECT_EQ (spans[i], c.expected[i]) << c.texts.joinIntoString (",") << " button " << i;
    }
}

// Runs the same arithmetic through a real component. The bounds match the 150-pixel row of the
// table above: 57 to 104 there is x 57, width 47 here.
TEST (Layout, SegmentButtonsAreLaidOutFromTheChoiceNames)
{
    uitest::ParameterHost host;
    velui::ChoiceSegment segment (host.tree, "limTruePeak");
    segment.setSize (150, 26);

    ASSERT_EQ (segment.getNumButtons(), 3);
    EXPECT_EQ (segment.getButton (0).getBounds(), Rectangle<int> (0, 0, 58, 26));
    EXPECT_EQ (segment.getButton (1).getBounds(), Rectangle<int> (57, 0, 47, 26));
    EXPECT_EQ (segment.getButton (2).getBounds(), Rectangle<int> (103, 0, 47, 26));

    // Whatever the names: the buttons fill one row of the segment, neighbours sharing a one-pixel border.
    std::vector<uitest::Placed> buttons;
    for (int i = 0; i < segment.getNumButtons(); ++i)
        buttons.push_back ({ segment.getButton (i).getButtonText(), segment.getButton (i).getBounds() });
    // The last argument allows for the one-pixel border that neighbours share.
    uitest::expectInsideWithoutOverlaps (buttons, segment.getLocalBounds(), 1);
    uitest::expectAligned (buttons, uitest::Edge::top);
    // Rounding may leave no gap at either end of the segment.
    EXPECT_EQ (buttons.front().bounds.getX(), 0);
    EXPECT_EQ (buttons.back().bounds.getRight(), segment.getWidth());
}

// Checks exact places for four cases, then rules that must hold in each of them.
TEST (Layout, TopBarPlacesEveryPartInAnyWidth)
{
    struct Case
    {
        int width;
        bool sides;
        // For a bare bar `preset` and `bypass` stay empty and are not compared.
        Rectangle<int> preset, a, b, copy, status, bypass, detail;
    };

    // At 852 the right side is filled from the edge: DETAIL takes 92 from 760, and bypass 86 from
    // 666 after a gap of 8. The status area gets what lies between 384, which is 12 past COPY, and
    // 654, which is 12 before bypass. Without sides A still starts at 10, and the status area ends
    // at 740, so the gaps around the absent parts remain. At 500 bypass would start at 314, but
    // COPY ends at 372, which leaves it 372 to 400.
    const Case cases[] = {
        { 852,
          true,
          { 0, 0, 230, 32 },
          { 240, 0, 34, 32 },
          { 273, 0, 34, 32 },
          { 314, 0, 58, 32 },
          { 384, 0, 270, 32 },
          { 666, 0, 86, 32 },
          { 760, 0, 92, 32 } },
        { 852,
          false,
          {},
          { 10, 0, 34, 32 },
          { 43, 0, 34, 32 },
          { 84, 0, 58, 32 },
          { 154, 0, 586, 32 },
          {},
          { 760, 0, 92, 32 } },
        // Too narrow: the status area goes first, then the bypass slot shrinks.
        { 500,
          true,
          { 0, 0, 230, 32 },
          { 240, 0, 34, 32 },
          { 273, 0, 34, 32 },
          { 314, 0, 58, 32 },
          { 384, 0, 0, 32 },
          { 372, 0, 28, 32 },
          { 408, 0, 92, 32 } },
        { 100,
          true,
          { 0, 0, 100, 32 },
          { 100, 0, 0, 32 },
          { 99, 0, 0, 32 },
          { 100, 0, 0, 32 },
          { 112, 0, 0, 32 },
          { 100, 0, 0, 32 },
          { 100, 0, 0, 32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.sides ? " with sides" : " bare"));
        velui::TopBar bar;
        juce::Component preset, bypass;

        // The side components go in before the size is set, so the layout that follows already
        // includes them.
        if (c.sides)
        {
            bar.setLeading (preset);
            bar.setTrailing (bypass);
        }

        bar.setSize (c.width, 32);

        if (c.sides)
        {
            EXPECT_EQ (preset.getBounds(), c.preset);
            EXPECT_EQ (bypass.getBounds(), c.bypass);
            EXPECT_EQ (preset.getParentComponent(), &bar);
            // A juce::Component starts out hidden, so the bar itself must have shown it.
            EXPECT_TRUE (bypass.isVisible());
        }

        EXPECT_EQ (bar.aButton.getBounds(), c.a);
        EXPECT_EQ (bar.bButton.getBounds(), c.b);
        EXPECT_EQ (bar.copyButton.getBounds(), c.copy);
        EXPECT_EQ (bar.getStatusArea(), c.status);
        EXPECT_EQ (bar.detailButton.getBounds(), c.detail);

        // In any width: one row inside the bar, left to right in this order, A and B sharing their border.
        std::vector<uitest::Placed> parts;
        // The order of this list is the expected order from left to right, which the loop at the
        // end relies on.
        if (c.sides)
            parts.push_back ({ "preset", preset.getBounds() });
        parts.insert (parts.end(), { { "A", bar.aButton.getBounds() },
                                     { "B", bar.bButton.getBounds() },
                                     { "COPY", bar.copyButton.getBounds() },
                                     { "status", bar.getStatusArea() } });
        if (c.sides)
            parts.push_back ({ "bypass", bypass.getBounds() });
        parts.push_back ({ "DETAIL", bar.detailButton.getBounds() });
        uitest::expectInsideWithoutOverlaps (parts, bar.getLocalBounds(), 1);
        uitest::expectAligned (parts, uitest::Edge::top);
        // Empty parts are passed over, because a collapsed one may sit out of order: at width 500
        // the status area lies at 384, right of where bypass begins. The -1 admits the shared
        // border, as with A ending at 274 and B starting at 273.
        for (size_t i = 1; i < parts.size(); ++i)
            if (! parts[i].bounds.isEmpty() && ! parts[i - 1].bounds.isEmpty())
                EXPECT_GE (parts[i].bounds.getX(), parts[i - 1].bounds.getRight() - 1) << parts[i].name;
    }
}

// Checks that the guide button keeps its room longest. At 852 it ends 8 pixels from the edge, at
// 844, and the language button ends 6 before it, at 742. At 100 the guide shrinks to the 84 pixels
// between the margins and the language button to nothing; at 10 by 6 the sizes stop at zero
// instead of turning negative.
TEST (Layout, HintBarButtonsSitAtTheRightEdge)
{
    struct Case
    {
        int width, height;
        Rectangle<int> language, guide;
    };
    const Case cases[] = {
        { 852, 30, { 694, 4, 48, 22 }, { 748, 4, 96, 22 } },
        { 1032, 28, { 874, 4, 48, 20 }, { 928, 4, 96, 20 } },
        { 100, 30, { 8, 4, 0, 22 }, { 8, 4, 84, 22 } },
        { 10, 6, { 8, 4, 0, 0 }, { 8, 4, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        velui::HintBar bar;
        bar.setSize (c.width, c.height);
        EXPECT_EQ (bar.languageButton.getBounds(), c.language) << c.width;
        EXPECT_EQ (bar.guideButton.getBounds(), c.guide) << c.width;

        SCOPED_TRACE (c.width);
        const std::vector<uitest::Placed> buttons{ { "language", bar.languageButton.getBounds() },
                                                   { "guide", bar.guideButton.getBounds() } };
        // No overlap is allowed for here, as these two buttons stand apart.
        uitest::expectInsideWithoutOverlaps (buttons, bar.getLocalBounds());
        uitest::expectAligned (buttons, uitest::Edge::top);
    }
}

// Checks both forms, including sizes too small for their parts. In the compact 128 by 58 knob the
// 18-pixel value box is centred, from 20 to 38, and the caption follows at 38; at 60 by 30 just 6
// pixels remain below 24. In the normal form the caption strip comes off the bottom first: 100 -
// 18 = 82, with one more pixel between it and the slider. At height 12 the caption takes
// everything.
TEST (Layout, KnobMetricsSplitSliderAndCaption)
{
    // A compact knob keeps its value and caption in a 72 px column right of the face; a normal one below it.
    struct Case
    {
        bool compact;
        int width, height;
        Rectangle<int> slider;
        juce::Slider::TextEntryBoxPosition box;
        int textBoxWidth, textBoxHeight;
        juce::Rectangle<float> caption;
    };
    const Case cases[] = {
        { true, 128, 58, { 0, 0, 128, 58 }, juce::Slider::TextBoxRight, 72, 18, { 56.0f, 38.0f, 72.0f, 14.0f } },
        { true, 60, 30, { 0, 0, 60, 30 }, juce::Slider::TextBoxRight, 60, 18, { 0.0f, 24.0f, 60.0f, 6.0f } },
        { false, 76, 100, { 0, 0, 76, 81 }, juce::Slider::TextBoxBelow, 76, 21, { 0.0f, 82.0f, 76.0f, 18.0f } },
        { false, 76, 12, { 0, 0, 76, 0 }, juce::Slider::TextBoxBelow, 76, 21, { 0.0f, 0.0f, 76.0f, 12.0f } },
    };

    // Declared outside the loop, so it outlives each knob bound to its tree.
    uitest::ParameterHost host;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        velui::Knob knob (host.tree, "alTarget", "Target", c.compact);
        knob.setSize (c.width, c.height);
        EXPECT_EQ (knob.getSlider().getBounds(), c.slider);
        EXPECT_EQ (knob.getSlider().getTextBoxPosition(), c.box);
        EXPECT_EQ (knob.getSlider().getTextBoxWidth(), c.textBoxWidth);
        EXPECT_EQ (knob.getSlider().getTextBoxHeight(), c.textBoxHeight);
        EXPECT_EQ (knob.getCaptionArea(), c.caption);
    }

    // These strips are the caption heights the table assumes when there is room.
    EXPECT_EQ (velui::Knob::compactMetrics.captionStrip, 14);
    EXPECT_EQ (velui::Knob::normalMetrics.captionStrip, 18);
}

// Guide texts wrap at spaces in English and between characters in Japanese, never before closing punctuation.
TEST (Layout, HintTextsWrapAtWordsAndBetweenJapaneseCharacters)
{
    const auto font = velui::textFont (12.0f, false, 0.0f);
    const auto u = [] (const char* s) { return juce::String::fromUTF8 (s); };
    // Case widths are measured with the font that wraps the text, so the expected breaks do not
    // depend on fixed pixel counts.
    const auto widthOf = [&] (const char* s) { return font.getStringWidthFloat (u (s)); };

    struct Case
    {
        const char* text;
        float width;
        std::vector<const char*> lines;
    };
    // In the first Japanese case eight characters fit but the full stop does not, so the eighth
    // moves down with it. In the second the closing bracket takes the character before it along,
    // and the last character no longer fits on that line. A word wider than the line stays whole,
    // and an empty text gives no lines.
    const Case cases[] = {
        { "Shows the band.", 1000.0f, { "Shows the band." } },
        { "Shows the band.", widthOf ("Shows the") + 1.0f, { "Shows the", "band." } },
        { "Unbreakable", 10.0f, { "Unbreakable" } },
        { "", 100.0f, {} },
        // The full stop may not start a line, so its character goes with it; a bracket stays with what follows.
        { u8"帯域を表示します。", widthOf (u8"帯域を表示します") + 0.5f, { u8"帯域を表示しま", u8"す。" } },
        { u8"（Aメロ）です", widthOf (u8"（Aメロ") + 0.5f, { u8"（Aメ", u8"ロ）で", u8"す" } },
    };

    for (const auto& c : cases)
    {
        const auto lines = velui::HintBar::wrapLines (u (c.text), font, c.width);
        // The joined lines in the message show where the breaks fell when the count differs.
        ASSERT_EQ ((size_t) lines.size(), c.lines.size()) << c.text << " -> " << lines.joinIntoString ("|");
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ (lines[(int) i], u (c.lines[i])) << c.text;
    }
}
