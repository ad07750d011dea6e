#pragma once

#include <algorithm>

// The width-derived layout values of the two views and the positions several painters or tests share;
// everything else is an absolute pixel position where it is used.
namespace editorlayout
{

// The history strip sits under everything else in both views, which are taller by it than they were before it
// (1140 x 492 and 1320 x 1012), 852 px wide from the content's left edge. In the detail view it is lower, so that
// the view still opens at 90 % on a 1080p screen (1008 px under a title bar).
constexpr int historyWidth = 852, historyGap = 12;
constexpr int historyHeight (bool detail)
{
    return detail ? 96 : 124;
}
constexpr int compactWidth = 1140, compactHeight = 492 + historyHeight (false) + historyGap;
constexpr int detailWidth = 1320, detailHeight = 1012 + historyHeight (true) + historyGap;
constexpr int contentLeft = 262;
constexpr int historyY (bool detail)
{
    return detail ? 942 : 424;
}

constexpr int contentWidth (int width)
{
    return std::max (0, width - 288);
}
constexpr int meterPanelX (int width, bool detail)
{
    return contentWidth (width) - (detail ? 58 : 38);
}
constexpr int resetRowX (int width, bool detail)
{
    return contentWidth (width) - (detail ? 320 : 300);
}

// The top bar: the preset chooser, A / B / COPY, the status, BYPASS and the view switch.
constexpr int topBarY = 12, topBarHeight = 32;

// The meter panel runs from the rule under the hint bar to the same bottom in both views.
constexpr int meterBottom = 384;
constexpr int resetRowY = 360;

// The three stage cards: 524 px across in the compact view, with room for an arrow between neighbours.
constexpr int stageCardGap = 16;
constexpr int stageCardWidth (bool detail)
{
    return detail ? 200 : 164;
}
constexpr int stageCardX (int index, bool detail)
{
    return contentLeft + index * (stageCardWidth (detail) + stageCardGap);
}
// The cards' frame, and their header row inside its top edge: the number disc on the left and the stage's ON
// switch on the right, both 20 px tall on one centre line with the title.
constexpr int stageCardY = 176, stageCardHeight = 104;
constexpr int stageHeaderY = stageCardY + 9, stageHeaderHeight = 20;
constexpr int stageToggleWidth = 44, stageToggleRightInset = 10;
constexpr int stageToggleX (int index, bool detail)
{
    return stageCardX (index, detail) + stageCardWidth (detail) - stageToggleRightInset - stageToggleWidth;
}

// Auto Level panel: the two knobs with their values beside the faces, then the gain-riding display.
constexpr int autoLevelPanelY = 288, autoLevelPanelHeight = 64;
constexpr int autoLevelKnobWidth = 128;
constexpr int gainRidingX = 662;

// The readouts' row of three cards, from the first title to the last caption, ending with the stage cards.
constexpr int readoutsY = 92, readoutsWidth = 524, readoutsHeight = 70;

// The detail page's signal flow: five rows 28 px apart under its header.
constexpr int signalFlowX = 882, signalFlowY = 778, signalFlowHeight = 136;

// A caption over a segment row: its height and the gap to the row.
constexpr int segmentCaptionHeight = 12, segmentCaptionGap = 2;

} // namespace editorlayout
