// The top bar's A / B / COPY, the reset buttons, the clip-lamp click and the hint on hover.
#include "EditorTestSupport.h"

#include "ui/kit/ControlGuide.h"

using editortest::EditorFixture;

namespace
{

// Finds the value box as the first Label among the slider's direct children, which is where JUCE's
// Slider keeps it. The slider still owns the label. The result is null when there is no such
// child, so a caller asserts before using it.
juce::Label* textBoxOf (velui::Knob& knob)
{
    for (auto* child : knob.getSlider().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

} // namespace

TEST_F (EditorFixture, ABAndCopyButtonsDriveTheSlots)
{
    setParameter ("compRatio", 2.0f);
    uitest::click (editor->topBar.bButton); // B starts as a copy of A
    EXPECT_EQ (processor.abSlots.getActiveSlot(), 1);
    EXPECT_TRUE (editor->topBar.bButton.getToggleState());
    EXPECT_FALSE (editor->topBar.aButton.getToggleState());
    EXPECT_FLOAT_EQ (parameter ("compRatio"), 2.0f);

    // Only the live slot, B, takes this 4. A must still give 2 when its button is clicked, and B
    // must bring the 4 back after that.
    setParameter ("compRatio", 4.0f);
    uitest::click (editor->topBar.aButton);
    EXPECT_EQ (processor.abSlots.getActiveSlot(), 0);
    EXPECT_TRUE (editor->topBar.aButton.getToggleState());
    EXPECT_FALSE (editor->topBar.bButton.getToggleState());
    EXPECT_FLOAT_EQ (parameter ("compRatio"), 2.0f);

    uitest::click (editor->topBar.bButton);
    EXPECT_FLOAT_EQ (parameter ("compRatio"), 4.0f);

    // With B lit, COPY stores B's live setting into A; selecting A then changes nothing.
    setParameter ("compRatio", 6.0f);
    uitest::click (editor->topBar.copyButton);
    EXPECT_EQ (processor.abSlots.getActiveSlot(), 1);
    EXPECT_FLOAT_EQ (parameter ("compRatio"), 6.0f);
    // Without the copy this click would bring back A's old 2, so reading 6 shows that COPY reached
    // the slot that was not lit.
    uitest::click (editor->topBar.aButton);
    EXPECT_FLOAT_EQ (parameter ("compRatio"), 6.0f);
}

TEST_F (EditorFixture, RefreshLightsTheActiveSlotChosenElsewhere)
{
    // The slot changes on the processor directly, past the buttons, so it is refreshDisplay that
    // has to bring their lit state into step.
    processor.abSlots.selectSlot (processor.parameters, 1);
    editor->refreshDisplay();
    EXPECT_TRUE (editor->topBar.bButton.getToggleState());
    EXPECT_FALSE (editor->topBar.aButton.getToggleState());

    // The old editor is destroyed first, so the new one can learn the active slot only from the
    // processor.
    editor.reset();
    open();
    EXPECT_TRUE (editor->topBar.bButton.getToggleState());
}

TEST_F (EditorFixture, ResetIntShowsMinusInfAtOnce)
{
    publish (
        [] (TelemetryRecord& t)
        {
            t.inIntegratedLufs = -14.0f;
            t.outIntegratedLufs = -12.0f;
        });
    editor->refreshDisplay();
    ASSERT_FLOAT_EQ (editor->getDisplay().outIntegratedLufs, -12.0f);

    // No refreshDisplay follows, so the click itself must put both readings at -120, the value
    // that stands for minus infinity.
    uitest::click (editor->resetIntButton);
    EXPECT_FLOAT_EQ (editor->getDisplay().inIntegratedLufs, -120.0f);
    EXPECT_FLOAT_EQ (editor->getDisplay().outIntegratedLufs, -120.0f);
}

TEST_F (EditorFixture, LampClickClearsBothLampsAndOtherPressesDoNothing)
{
    // The lamps keep their offsets from X in both views: 850 - 814 = 36 and 926 - 814 = 112, so in
    // detail they start at 974 + 36 = 1010 and 974 + 112 = 1086. That puts 1009 just outside the
    // first lamp and 1080 in the gap between the two. Rows 106 to 125 clear, 105 and 126 do not.
    struct Press
    {
        bool detail;
        juce::Point<float> at;
        bool clears;
    };

    // Compact: X = 814, lamps 850..917 and 926..993; detail: X = 974.
    const Press presses[] = {
        { false, { 850.0f, 106.0f }, true },  { false, { 917.0f, 125.0f }, true },
        { false, { 993.0f, 110.0f }, true },  { false, { 849.0f, 110.0f }, false },
        { false, { 918.0f, 110.0f }, false }, { false, { 925.0f, 110.0f }, false },
        { false, { 994.0f, 110.0f }, false }, { false, { 860.0f, 105.0f }, false },
        { false, { 860.0f, 126.0f }, false }, { true, { 1010.0f, 110.0f }, true },
        { true, { 1086.0f, 120.0f }, true },  { true, { 1009.0f, 110.0f }, false },
        { true, { 1080.0f, 110.0f }, false },
    };

    for (const auto& press : presses)
    {
        SCOPED_TRACE (press.at.toString() + (press.detail ? " detail" : " compact"));
        editor->setDetailView (press.detail);
        // Latched anew on each pass, because a clearing press empties the latches. One channel per
        // lamp is enough to light it.
        publish ([] (TelemetryRecord& t) { t.clipInLatched[0] = t.clipOutLatched[1] = true; });
        editor->refreshDisplay();
        ASSERT_TRUE (editor->getDisplay().clipIn() && editor->getDisplay().clipOut());

        editor->mouseDown (uitest::mouseEvent (*editor, press.at, press.at, {}));
        EXPECT_EQ (! editor->getDisplay().clipIn(), press.clears);
        EXPECT_EQ (! editor->getDisplay().clipOut(), press.clears);
        // The latch in the telemetry must go as well, or the next refresh would light the lamp
        // again.
        EXPECT_EQ (! processor.telemetry.load().clipInLatched[0], press.clears);
    }
}

TEST_F (EditorFixture, ResetClipClearsTheLampsOnTheNextTick)
{
    publish ([] (TelemetryRecord& t) { t.clipInLatched[1] = true; });
    editor->refreshDisplay();
    ASSERT_TRUE (editor->getDisplay().clipIn());

    uitest::click (editor->resetClipButton);
    // The display still holds the old record here; the refresh after it loads the cleared latch.
    EXPECT_TRUE (editor->getDisplay().clipIn());
    editor->refreshDisplay();
    EXPECT_FALSE (editor->getDisplay().clipIn());
}

TEST_F (EditorFixture, HoverShowsTheGuideRowOfTheHoveredControl)
{
    const auto guideText = [] (const char* id) { return juce::String::fromUTF8 (velui::findGuideEntry (id)->textEn); };

    // The pointer really enters the label inside the knob, so the editor has to trace a part back
    // to the control that carries the hint.
    auto* textBox = textBoxOf (editor->knob ("alRange"));
    ASSERT_NE (textBox, nullptr);
    editor->mouseEnter (uitest::mouseEvent (*textBox, { 2.0f, 2.0f }, { 2.0f, 2.0f }, {}));
    EXPECT_EQ (editor->hintBar.getShownText(), guideText ("alRange"));

    editor->mouseEnter (uitest::mouseEvent (editor->presetBox, { 2.0f, 2.0f }, { 2.0f, 2.0f }, {}));
    EXPECT_EQ (editor->hintBar.getShownText(), guideText ("preset"));

    editor->setDetailView (true);
    editor->mouseEnter (
        uitest::mouseEvent (editor->segment ("limTruePeak").getButton (1), { 2.0f, 2.0f }, { 2.0f, 2.0f }, {}));
    EXPECT_EQ (editor->hintBar.getShownText(), guideText ("limTruePeak"));

    // The brand panel and the editor's own empty area leave the last hint.
    editor->mouseEnter (uitest::mouseEvent (editor->brandPanel, { 20.0f, 20.0f }, { 20.0f, 20.0f }, {}));
    // In detail view this point lies below the last control row, which ends at 902 + 28 = 930.
    editor->mouseEnter (uitest::mouseEvent (*editor, { 700.0f, 960.0f }, { 700.0f, 960.0f }, {}));
    EXPECT_EQ (editor->hintBar.getShownText(), guideText ("limTruePeak"));

    // triggerClick only posts a message, so the loop must run briefly before the language has
    // changed.
    editor->hintBar.languageButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (editor->hintBar.getShownText(), juce::String::fromUTF8 (velui::findGuideEntry ("limTruePeak")->textJa));

    // An unknown id blanks the bar, unlike hovering an empty area, which keeps the last hint.
    editor->showHint ("noSuchControl");
    EXPECT_TRUE (editor->hintBar.getShownText().isEmpty());
}
