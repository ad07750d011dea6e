// The editor opens in the saved view at its fixed size, with every control in place and bound.
#include "EditorTestSupport.h"

#include "plugin/ParameterTable.h"
#include "ui/kit/ControlGuide.h"

using editortest::EditorFixture;

namespace
{

// Hidden detail controls keep the bounds they last had, so only the shown ones are compared.
std::vector<juce::Rectangle<int>> allBounds (VelmoraCorvaneEditor& editor)
{
    std::vector<juce::Rectangle<int>> bounds;
    // The rectangles come in child order and are later compared as whole vectors, so a change in
    // the order or number of visible children fails the comparison just as a moved control does.
    for (auto* c : editor.getChildren())
        if (c->isVisible())
            bounds.push_back (c->getBounds());
    return bounds;
}

// The hinted controls that show, in the editor's coordinates; the parts of a hinted control count as its own.
std::vector<uitest::Placed> shownControls (VelmoraCorvaneEditor& editor)
{
    std::vector<uitest::Placed> controls;
    // A std::function, because the lambda has to call itself by name; it captures itself and the
    // result list by reference and is used only within this call.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            // Skipping a hidden component skips its whole subtree, since children of a hidden
            // parent do not show even when their own flag is set.
            if (! c->isVisible())
                continue;
            const auto id = c->getProperties()["hintId"].toString();
            // The walk stops at a hinted control, so a knob gives one entry and its slider and
            // text box are not reported as overlapping it. A component without the property gives
            // an empty string and is searched further. getLocalArea turns the bounds into editor
            // coordinates however deep the control sits.
            if (id.isNotEmpty())
                controls.push_back ({ id, editor.getLocalArea (c, c->getLocalBounds()) });
            else
                walk (*c);
        }
    };
    walk (editor);
    return controls;
}

// A press at the centre of a shown control reaches that control (or a part of it), whatever the scale.
bool hitsControl (VelmoraCorvaneEditor& editor, const uitest::Placed& control)
{
    // getComponentAt returns the deepest component under the point, often a part such as a
    // segment's button, so the loop climbs the parents until one carries the control's id. If
    // another control covers the centre, the climb starts from that one, does not meet the id and
    // ends in false.
    const auto* hit = editor.getComponentAt (control.bounds.getCentre());
    for (; hit != nullptr; hit = hit->getParentComponent())
        if (hit->getProperties()["hintId"].toString() == control.name)
            return true;
    return false;
}

// Controls that belong in one line: a row shares its top edge, a column its left edge; a grid's knobs also
// share their size.
struct Line
{
    uitest::Edge edge;
    // Set only where width and height must match too; a line that mixes knobs with toggles or
    // segments leaves it false.
    bool sameSize;
    // Pointers into the live editor, not owned, so a Line must not outlive the editor it was built
    // from.
    std::vector<juce::Component*> controls;
};

// Reads the bounds at the time of the call, so one Line can be checked again after each change of
// view or scale. getBounds is relative to the parent, so the controls of a line are comparable
// only when they share one.
void expectLine (const Line& line)
{
    std::vector<uitest::Placed> placed;
    for (auto* c : line.controls)
        placed.push_back ({ c->getProperties()["hintId"].toString(), c->getBounds() });
    uitest::expectAligned (placed, line.edge);
    // withZeroOrigin drops the position, which leaves width and height to compare. Every control
    // is measured against the first, so one odd size names itself in the message unless it is the
    // first, when all the others fail.
    if (line.sameSize)
        for (const auto& p : placed)
            EXPECT_EQ (p.bounds.withZeroOrigin(), placed.front().bounds.withZeroOrigin())
                << p.name << " against " << placed.front().name << " (size)";
}

// Pairs a control of the live editor with the rectangle it must have in its parent's coordinates.
struct ExpectedBounds
{
    juce::Component* component;
    juce::Rectangle<int> bounds;
};

} // namespace

TEST_F (EditorFixture, FreshInstanceOpensCompactWithDetailControlsHidden)
{
    EXPECT_EQ (editor->getWidth(), 1140);
    EXPECT_EQ (editor->getHeight(), 628);
    EXPECT_FALSE (editor->isDetailView());
    EXPECT_TRUE (editor->isResizable()); // the drag corner and the host, within the size limits
    EXPECT_TRUE (editor->isOpaque());
    EXPECT_EQ (editor->topBar.detailButton.getButtonText(), "DETAIL");
    EXPECT_TRUE (editor->brandPanel.compact);
    EXPECT_EQ (editor->hintBar.getShownText(), "Hover any control to read what it does.");
    EXPECT_TRUE (editor->hintBar.isGuideOn());
    EXPECT_FALSE (editor->hintBar.isJapanese());

    const auto detail = editor->getDetailControls();
    // The same 37 controls are the ones that the detail view's table lists after its six shared
    // entries, so adding a detail control means changing both tests.
    EXPECT_EQ (detail.size(), 37u);
    for (auto* c : detail)
        EXPECT_FALSE (c->isVisible());

    // Compact is 1140 px wide. The brand panel ends at 236 and the bars start 26 px later at 262;
    // 262 + 852 = 1114 leaves the same 26 px at the right.
    const ExpectedBounds compact[] = {
        { &editor->brandPanel, { 0, 0, 236, 628 } },
        { &editor->topBar, { 262, 12, 852, 32 } },
        { &editor->hintBar, { 262, 50, 852, 32 } },
        { &editor->toggle ("deqOn"), { 372, 185, 44, 20 } },
        { &editor->toggle ("compOn"), { 552, 185, 44, 20 } },
        { &editor->toggle ("limOn"), { 732, 185, 44, 20 } },
        { &editor->toggle ("alOn"), { 274, 308, 116, 24 } },
        { &editor->knob ("alTarget"), { 394, 290, 128, 58 } },
        { &editor->knob ("alRange"), { 526, 290, 128, 58 } },
        { &editor->toggle ("autoHandoff"), { 262, 360, 138, 26 } },
        { &editor->toggle ("levelMatch"), { 408, 360, 126, 26 } },
        { &editor->toggle ("deClip"), { 542, 360, 102, 26 } },
        { &editor->resetIntButton, { 814, 360, 106, 22 } },
        { &editor->resetClipButton, { 926, 360, 120, 22 } },
    };

    for (const auto& e : compact)
    {
        SCOPED_TRACE (e.component->getProperties()["hintId"].toString());
        EXPECT_EQ (e.component->getBounds(), e.bounds);
        // Checked apart from the bounds, because a hidden control can still hold the right
        // rectangle.
        EXPECT_TRUE (e.component->isVisible());
    }
}

TEST_F (EditorFixture, DetailViewShowsAll37ControlsAtTheirRectangles)
{
    editortest::EditorFixture* f = this;
    auto& e = *f->editor;
    // The click is posted as a message, so the dispatch loop has to run before the view has
    // switched.
    e.topBar.detailButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    ASSERT_TRUE (e.isDetailView());
    // The processor holds the view as well, which is what lets it outlive the editor.
    EXPECT_TRUE (processor.uiExpanded);
    EXPECT_EQ (e.getWidth(), 1320);
    EXPECT_EQ (e.getHeight(), 1120);
    EXPECT_EQ (e.topBar.detailButton.getButtonText(), "COMPACT");
    EXPECT_FALSE (e.brandPanel.compact);

    // The window gains 1320 - 1140 = 180 px and the top bar takes all of it, 852 + 180 = 1032, so
    // the right margin stays at 26. The three module toggles spread from a step of 180 px to one
    // of 216: 408, 624, 840. Knob columns step by 104 px from 262 in the left block and by 95 px
    // from 882 in the right one. Shifting one column means changing its whole group here.
    const ExpectedBounds detail[] = {
        { &e.topBar, { 262, 12, 1032, 32 } },
        { &e.toggle ("deqOn"), { 408, 185, 44, 20 } },
        { &e.toggle ("compOn"), { 624, 185, 44, 20 } },
        { &e.toggle ("limOn"), { 840, 185, 44, 20 } },
        { &e.resetIntButton, { 974, 360, 106, 22 } },
        { &e.resetClipButton, { 1086, 360, 120, 22 } },
        { &e.knob ("deqFreq"), { 262, 422, 104, 94 } },
        { &e.knob ("deqQ"), { 366, 422, 104, 94 } },
        { &e.knob ("deqGain"), { 470, 422, 104, 94 } },
        { &e.knob ("deqThreshold"), { 574, 422, 104, 94 } },
        { &e.knob ("deqKnee"), { 678, 422, 104, 94 } },
        { &e.knob ("deqAttack"), { 262, 516, 104, 94 } },
        { &e.knob ("deqRelease"), { 366, 516, 104, 94 } },
        { &e.knob ("deqAutoRelease"), { 470, 516, 104, 94 } },
        { &e.knob ("deqDbMax"), { 574, 516, 104, 94 } },
        { &e.segment ("deqRange"), { 262, 634, 118, 28 } },
        { &e.segment ("deqMode"), { 388, 634, 196, 28 } },
        { &e.segment ("deqCrest"), { 592, 634, 226, 28 } },
        { &e.toggle ("deqTune"), { 694, 528, 104, 28 } },
        { &e.toggle ("deqPost"), { 694, 564, 104, 28 } },
        { &e.knob ("limThreshold"), { 262, 694, 104, 94 } },
        { &e.knob ("limVernier"), { 366, 694, 104, 94 } },
        { &e.knob ("limCeiling"), { 470, 694, 104, 94 } },
        { &e.knob ("limAttack"), { 574, 694, 104, 94 } },
        { &e.knob ("limOutput"), { 678, 694, 104, 94 } },
        { &e.knob ("limLfAttack"), { 262, 788, 104, 94 } },
        { &e.knob ("limRelease"), { 366, 788, 104, 94 } },
        { &e.knob ("limDynRelease"), { 470, 788, 104, 94 } },
        { &e.segment ("limTruePeak"), { 262, 902, 200, 28 } },
        { &e.toggle ("limSafeClip"), { 470, 902, 110, 28 } },
        { &e.knob ("compThreshold"), { 882, 422, 95, 94 } },
        { &e.knob ("compRatio"), { 977, 422, 95, 94 } },
        { &e.knob ("compKnee"), { 1072, 422, 95, 94 } },
        { &e.knob ("compAttack"), { 1167, 422, 95, 94 } },
        { &e.knob ("compRelease"), { 882, 516, 95, 94 } },
        { &e.knob ("compLtInt"), { 977, 516, 95, 94 } },
        { &e.knob ("compEnv"), { 1072, 516, 95, 94 } },
        { &e.knob ("compFill"), { 1167, 516, 95, 94 } },
        { &e.knob ("compGain"), { 882, 610, 95, 94 } },
        { &e.knob ("compStereoLink"), { 977, 610, 95, 94 } },
        { &e.segment ("compCrest"), { 1076, 628, 182, 28 } },
        { &e.segment ("compScHpf"), { 1076, 676, 182, 28 } },
        { &e.toggle ("compAutogain"), { 882, 708, 116, 26 } },
    };

    for (const auto& entry : detail)
    {
        SCOPED_TRACE (entry.component->getProperties()["hintId"].toString());
        EXPECT_EQ (entry.component->getBounds(), entry.bounds);
        EXPECT_TRUE (entry.component->isVisible());
    }

    // Asks the editor's own list, so a detail control that the table above leaves out must show as
    // well.
    for (auto* c : e.getDetailControls())
        EXPECT_TRUE (c->isVisible());
}

// What holds whatever the exact pixels and the size: in both views, at the smallest, the default and two larger
// sizes, every shown control lies inside the window, overlaps no other (A and B share the one-pixel line between
// them) and takes a press at its centre, and the controls of a row or a column line up.
TEST_F (EditorFixture, ControlsLieInsideTheWindowApartAndInLine)
{
    auto& e = *editor;
    using uitest::Edge;
    // These controls show in both views, so their lines are checked in all eight combinations of
    // scale and view.
    const std::vector<Line> bothViews = {
        { Edge::top, true, { &e.toggle ("deqOn"), &e.toggle ("compOn"), &e.toggle ("limOn") } },
        { Edge::top, true, { &e.knob ("alTarget"), &e.knob ("alRange") } },
        { Edge::top,
          false,
          { &e.toggle ("autoHandoff"), &e.toggle ("levelMatch"), &e.toggle ("deClip"), &e.resetIntButton,
            &e.resetClipButton } },
        { Edge::left, false, { &e.topBar, &e.hintBar, &e.toggle ("autoHandoff") } },
    };
    // Some lines tie separate blocks together: deqFreq and compThreshold share the top edge 422,
    // but their widths are 104 and 95, so sameSize is false there. Left edges run down through
    // different kinds of control in the same way, such as deqGain, limCeiling and limSafeClip, all
    // at 470.
    const std::vector<Line> detailView = {
        { Edge::top,
          true,
          { &e.knob ("deqFreq"), &e.knob ("deqQ"), &e.knob ("deqGain"), &e.knob ("deqThreshold"),
            &e.knob ("deqKnee") } },
        { Edge::top,
          true,
          { &e.knob ("compThreshold"), &e.knob ("compRatio"), &e.knob ("compKnee"), &e.knob ("compAttack") } },
        { Edge::top, false, { &e.knob ("deqFreq"), &e.knob ("compThreshold") } },
        { Edge::top,
          true,
          { &e.knob ("deqAttack"), &e.knob ("deqRelease"), &e.knob ("deqAutoRelease"), &e.knob ("deqDbMax") } },
        { Edge::top,
          true,
          { &e.knob ("compRelease"), &e.knob ("compLtInt"), &e.knob ("compEnv"), &e.knob ("compFill") } },
        { Edge::top, false, { &e.knob ("deqAttack"), &e.knob ("compRelease") } },
        { Edge::top, false, { &e.segment ("deqRange"), &e.segment ("deqMode"), &e.segment ("deqCrest") } },
        { Edge::top,
          true,
          { &e.knob ("limThreshold"), &e.knob ("limVernier"), &e.knob ("limCeiling"), &e.knob ("limAttack"),
            &e.knob ("limOutput") } },
        { Edge::top, true, { &e.knob ("limLfAttack"), &e.knob ("limRelease"), &e.knob ("limDynRelease") } },
        { Edge::top, false, { &e.segment ("limTruePeak"), &e.toggle ("limSafeClip") } },
        { Edge::top, true, { &e.knob ("compGain"), &e.knob ("compStereoLink") } },
        { Edge::left,
          false,
          { &e.knob ("deqFreq"), &e.knob ("deqAttack"), &e.segment ("deqRange"), &e.knob ("limThreshold"),
            &e.knob ("limLfAttack"), &e.segment ("limTruePeak") } },
        { Edge::left,
          true,
          { &e.knob ("deqQ"), &e.knob ("deqRelease"), &e.knob ("limVernier"), &e.knob ("limRelease") } },
        { Edge::left,
          false,
          { &e.knob ("deqGain"), &e.knob ("deqAutoRelease"), &e.knob ("limCeiling"), &e.knob ("limDynRelease"),
            &e.toggle ("limSafeClip") } },
        { Edge::left, true, { &e.knob ("deqThreshold"), &e.knob ("deqDbMax"), &e.knob ("limAttack") } },
        { Edge::left, true, { &e.knob ("deqKnee"), &e.knob ("limOutput") } },
        { Edge::left, true, { &e.toggle ("deqTune"), &e.toggle ("deqPost") } },
        { Edge::left,
          false,
          { &e.knob ("compThreshold"), &e.knob ("compRelease"), &e.knob ("compGain"), &e.toggle ("compAutogain") } },
        { Edge::left, true, { &e.knob ("compRatio"), &e.knob ("compLtInt"), &e.knob ("compStereoLink") } },
        { Edge::left, true, { &e.knob ("compKnee"), &e.knob ("compEnv") } },
        { Edge::left, true, { &e.knob ("compAttack"), &e.knob ("compFill") } },
        { Edge::left, true, { &e.segment ("compCrest"), &e.segment ("compScHpf") } },
    };

    e.setVisible (true); // as in its window: only a shown component takes presses
    // One editor goes through all the combinations without being reopened, so a layout that
    // depended on the previous view or scale would show up here.
    for (const float scale : { 0.6f, 1.0f, 1.5f, 2.0f })
        for (const bool detail : { false, true })
        {
            SCOPED_TRACE (juce::String (detail ? "detail view at " : "compact view at ") + juce::String (scale));
            e.setDetailView (detail);
            e.setScale (scale);
            // Gathered only after the view and the scale are set, because the list holds copies of
            // the bounds, not references.
            const auto controls = shownControls (e);
            // With an empty list the checks on the controls would pass without having looked at
            // anything.
            ASSERT_FALSE (controls.empty());
            // Scaled positions round to whole pixels, so neighbours may share one more.
            uitest::expectInsideWithoutOverlaps (controls, e.getLocalBounds(), scale == 1.0f ? 1 : 2);
            for (const auto& control : controls)
                EXPECT_TRUE (hitsControl (e, control)) << control.name << " at " << control.bounds.toString();
            for (const auto& line : bothViews)
                expectLine (line);
            // In compact view these controls are hidden and keep their last rectangles, which say
            // nothing about the present layout.
            if (detail)
                for (const auto& line : detailView)
                    expectLine (line);
        }
}

TEST_F (EditorFixture, ViewSurvivesReopeningAndAStateRoundTrip)
{
    editor->setDetailView (true);
    // The first editor is gone before the second opens, so the view can come only from the
    // processor they share.
    editor.reset();
    open();
    EXPECT_TRUE (editor->isDetailView());
    EXPECT_EQ (editor->getHeight(), 1120);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    editor.reset();

    // A new processor starts out compact, so the detail view seen below must come from the
    // restored state. It is declared before its editor and is therefore destroyed after it, as the
    // editor is built on it.
    VelmoraCorvaneProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    VelmoraCorvaneEditor second (restored);
    EXPECT_TRUE (second.isDetailView());
    EXPECT_EQ (second.getWidth(), 1320);
}

TEST_F (EditorFixture, SwitchingTwiceRestoresEveryRectangle)
{
    for (bool startDetail : { false, true })
    {
        editor->setDetailView (startDetail);
        // Taken once the starting view is set, so the round trip is compared with that view and
        // not with whatever the previous pass left.
        const auto before = allBounds (*editor);
        editor->setDetailView (! startDetail);
        editor->setDetailView (startDetail);
        EXPECT_EQ (allBounds (*editor), before);
    }
}

TEST_F (EditorFixture, EveryGuideRowHasExactlyOneHintedControlAndEveryControlIsBound)
{
    std::map<juce::String, int> seen;
    // Unlike the walk in shownControls, this one counts hidden components too and also goes on
    // below a hinted one. Controls of both views are therefore counted from the compact editor,
    // and an id repeated on an inner part would count twice.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        const auto id = c.getProperties()["hintId"].toString();
        if (id.isNotEmpty())
            ++seen[id];
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (*editor);

    // Must come before the loop: looking up a missing id with seen[...] inserts it with a count of
    // 0 and would change the size. Together the two checks also catch a hinted control whose id
    // has no guide row.
    EXPECT_EQ (seen.size(), (size_t) velui::kNumControlGuideEntries);
    for (const auto& row : velui::controlGuide)
        EXPECT_EQ (seen[row.id], 1) << row.id;

    for (auto* toggle : { &editor->toggle ("bypass"), &editor->toggle ("deqOn"), &editor->toggle ("limSafeClip"),
                          &editor->toggle ("compAutogain"), &editor->toggle ("alOn") })
        EXPECT_TRUE (toggle->isAttached());
    for (auto* knob : { &editor->knob ("alTarget"), &editor->knob ("deqFreq"), &editor->knob ("compStereoLink"),
                        &editor->knob ("limOutput") })
        EXPECT_TRUE (knob->isAttached());

    // Thirteen items put \"Custom\" last, at index 12. Item ids start at 1 because a ComboBox uses
    // 0 for no selection.
    EXPECT_EQ (editor->presetBox.getNumItems(), 13);
    EXPECT_EQ (editor->presetBox.getItemText (12), "Custom");
    EXPECT_EQ (editor->presetBox.getItemId (0), 1);
    EXPECT_EQ (editor->resetClipButton.getTooltip(), "Clear the latched CLIP IN / CLIP OUT lamps");
    EXPECT_EQ (velui::getRole (editor->toggle ("bypass")), "danger");
}

// Every parameter of the table has one control in the editor, bound to it, whose hover shows a guide row:
// the row of its id ("preset" through the preset box, "bypass" through its action's row). Delta Listen is
// reached by host automation only.
TEST_F (EditorFixture, EveryParameterHasOneControlWithItsGuideRow)
{
    // Keeps a list per parameter rather than a single pointer, so that a second control with the
    // same id is noticed instead of replacing the first.
    std::map<juce::String, std::vector<juce::Component*>> controls;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        const auto id = c.getProperties()["parameterId"].toString();
        if (id.isNotEmpty())
            controls[id].push_back (&c);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (*editor);
    // Entered by hand under its parameter id. If the walk also found a component tagged
    // \"preset\", the list would hold two and the check for exactly one would fail.
    controls["preset"].push_back (&editor->presetBox);

    for (const auto& row : parameterTable::kRows)
    {
        if (juce::String (row.id) == "deltaListen")
        {
            // count leaves the map as it is; controls[...] would add an empty entry and upset the
            // size check at the end.
            EXPECT_EQ (controls.count (row.id), 0u);
            continue;
        }
        const auto& found = controls[row.id];
        // A parameter without a control gets an empty list from the lookup above. The assertion
        // ends the test there, before front() is called on an empty vector.
        ASSERT_EQ (found.size(), 1u) << row.id;
        const auto hint = found.front()->getProperties()["hintId"].toString();
        EXPECT_EQ (hint, juce::String (row.id) == "bypass" ? juce::String ("act:bypass") : juce::String (row.id));
        EXPECT_NE (velui::findGuideEntry (hint), nullptr) << row.id;
    }
    // One less than the table because of deltaListen. Since each other row has been found by now,
    // a larger map means that some control names a parameter the table does not have.
    EXPECT_EQ (controls.size(), (size_t) parameterTable::kNumParameters - 1);
}
