// Layout arithmetic of the kit components, as tables of cases.
#include "UiTestSupport.h"

#include "ui/kit/ChoiceSegment.h"
#include "ui/kit/HintBar.h"
#include "ui/kit/Knob.h"
#include "ui/kit/TopBar.h"

using juce::Rectangle;

TEST (Layout, SegmentWidthsFollowTextLengthWithOnePixelOverlap)
{
    struct Case { juce::StringArray texts; int width; std::vector<juce::Range<int>> expected; };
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
        ASSERT_EQ (spans.size(), c.expected.size()) << c.texts.joinIntoString (",");

        for (size_t i = 0; i < spans.size(); ++i)
            EXPECT_EQ (spans[i], c.expected[i]) << c.texts.joinIntoString (",") << " button " << i;
    }
}

TEST (Layout, SegmentButtonsAreLaidOutFromTheChoiceNames)
{
    uitest::ParameterHost host;
    velui::ChoiceSegment segment (host.tree, "limTruePeak");
    segment.setSize (150, 26);

    ASSERT_EQ (segment.getNumButtons(), 3);
    EXPECT_EQ (segment.getButton (0).getBounds(), Rectangle<int> (0, 0, 58, 26));
    EXPECT_EQ (segment.getButton (1).getBounds(), Rectangle<int> (57, 0, 47, 26));
    EXPECT_EQ (segment.getButton (2).getBounds(), Rectangle<int> (103, 0, 47, 26));
}

TEST (Layout, TopBarPlacesEveryPartInAnyWidth)
{
    struct Case
    {
        int width;
        bool sides;
        Rectangle<int> preset, a, b, copy, status, bypass, detail;
    };

    const Case cases[] = {
        { 852, true, { 0, 0, 230, 32 }, { 240, 0, 34, 32 }, { 273, 0, 34, 32 }, { 314, 0, 58, 32 },
          { 384, 0, 270, 32 }, { 666, 0, 86, 32 }, { 760, 0, 92, 32 } },
        { 852, false, {}, { 10, 0, 34, 32 }, { 43, 0, 34, 32 }, { 84, 0, 58, 32 },
          { 154, 0, 586, 32 }, {}, { 760, 0, 92, 32 } },
        // Too narrow: the status area goes first, then the bypass slot shrinks.
        { 500, true, { 0, 0, 230, 32 }, { 240, 0, 34, 32 }, { 273, 0, 34, 32 }, { 314, 0, 58, 32 },
          { 384, 0, 0, 32 }, { 372, 0, 28, 32 }, { 408, 0, 92, 32 } },
        { 100, true, { 0, 0, 100, 32 }, { 100, 0, 0, 32 }, { 99, 0, 0, 32 }, { 100, 0, 0, 32 },
          { 112, 0, 0, 32 }, { 100, 0, 0, 32 }, { 100, 0, 0, 32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.sides ? " with sides" : " bare"));
        velui::TopBar bar;
        juce::Component preset, bypass;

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
            EXPECT_TRUE (bypass.isVisible());
        }

        EXPECT_EQ (bar.aButton.getBounds(), c.a);
        EXPECT_EQ (bar.bButton.getBounds(), c.b);
        EXPECT_EQ (bar.copyButton.getBounds(), c.copy);
        EXPECT_EQ (bar.getStatusArea(), c.status);
        EXPECT_EQ (bar.detailButton.getBounds(), c.detail);
    }
}

TEST (Layout, HintBarButtonsSitAtTheRightEdge)
{
    struct Case { int width, height; Rectangle<int> language, guide; };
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
    }
}

TEST (Layout, KnobMetricsSplitSliderAndCaption)
{
    struct Case { bool compact; int width, height; Rectangle<int> slider; int textBoxHeight; };
    const Case cases[] = {
        { true, 66, 58, { 0, 0, 66, 44 }, 18 },
        { false, 76, 100, { 0, 0, 76, 81 }, 21 },
        { false, 76, 12, { 0, 0, 76, 0 }, 21 },
    };

    uitest::ParameterHost host;

    for (const auto& c : cases)
    {
        velui::Knob knob (host.tree, "alTarget", "Target", c.compact);
        knob.setSize (c.width, c.height);
        EXPECT_EQ (knob.getSlider().getBounds(), c.slider) << c.width << "x" << c.height;
        EXPECT_EQ (knob.getSlider().getTextBoxHeight(), c.textBoxHeight);
        EXPECT_EQ (knob.getSlider().getTextBoxWidth(), c.width);
        EXPECT_EQ (knob.getSlider().getTextBoxPosition(), juce::Slider::TextBoxBelow);
    }

    EXPECT_EQ (velui::Knob::compactMetrics.captionStrip, 14);
    EXPECT_EQ (velui::Knob::normalMetrics.captionStrip, 18);
}
