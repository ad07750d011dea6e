// How the parameter-bound controls and the chrome buttons behave.
#include "UiTestSupport.h"

#include "ui/kit/ChoiceSegment.h"
#include "ui/kit/ControlGuide.h"
#include "ui/kit/HintBar.h"
#include "ui/kit/Knob.h"
#include "ui/kit/Toggle.h"
#include "ui/kit/TopBar.h"

#include <set>
#include <thread>

namespace
{

struct KnobFixture : public ::testing::Test
{
    // Declared before the knob because members are built in this order and destroyed in reverse:
    // the knob takes the host's tree in its constructor and must be gone before the tree is.
    uitest::ParameterHost host;
    velui::Knob knob{ host.tree, "limOutput", "Output", false }; // -10..10 dB, linear, default 0
    // A reference into the knob, so it has to stay below it. The tests send their mouse events
    // straight to this slider.
    velui::Slider& slider = knob.getSlider();

    void SetUp() override { knob.setSize (76, 100); }

    // A press at (20, 20), drags to each x offset in turn (Shift as given per event), then release.
    void drag (std::initializer_list<std::pair<float, bool>> steps)
    {
        // Each offset is measured from this press point, not from the previous step, so { 10, 20,
        // 30 } travels 30 px in all. The list must hold at least one step, since its first and
        // last elements are read without a check.
        const juce::Point<float> start (20.0f, 20.0f);
        const auto mods = [] (bool shift)
        {
            return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                       | (shift ? juce::ModifierKeys::shiftModifier : 0));
        };

        // The press carries the first step's Shift state, so a drag that starts fine is already
        // fine at the press.
        slider.mouseDown (uitest::mouseEvent (slider, start, start, mods (steps.begin()->second)));

        for (const auto& [dx, shift] : steps)
            slider.mouseDrag (uitest::mouseEvent (slider, start.translated (dx, 0.0f), start, mods (shift)));

        // The release is at the last offset and without Shift, even after a fine drag. It must not
        // move the value: the 22 px Shift case expects 0.3 dB, where 22 px at the normal rate
        // would give 2 dB.
        slider.mouseUp (
            uitest::mouseEvent (slider, start.translated ((steps.end() - 1)->first, 0.0f), start, mods (false)));
    }
};

} // namespace

TEST_F (KnobFixture, IsBoundToItsParameterWithTooltipAndTextFromIt)
{
    EXPECT_TRUE (knob.isAttached());
    // "Lim Output" is the parameter's own name; the label given to the constructor was only
    // "Output".
    EXPECT_EQ (slider.getTooltip(), "Lim Output  |  Shift+drag: fine   Click value: type   Double-click: default");
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "0.0 dB");
    // The angles are 1.25 pi and 2.75 pi, clockwise from the top: a 270 degree sweep from lower
    // left to lower right with the gap at the bottom.
    EXPECT_FLOAT_EQ ((float) slider.getRotaryParameters().startAngleRadians, 3.926991f);
    EXPECT_FLOAT_EQ ((float) slider.getRotaryParameters().endAngleRadians, 8.63938f);
    EXPECT_TRUE (slider.getRotaryParameters().stopAtEnd);
    EXPECT_TRUE (slider.isTextBoxEditable());

    host.hostSet ("limOutput", 4.5f);
    // Read with no message loop run in between: a change made on the message thread has to reach
    // the slider at once, unlike one from another thread.
    EXPECT_DOUBLE_EQ (slider.getValue(), 4.5);
}

// A host automates on its audio thread: the knob must not answer there (the framework's attachments post a
// message from it, which allocates), yet must show the change soon after on the message thread.
TEST_F (KnobFixture, FollowsAChangeMadeOnAnotherThreadFromTheMessageThread)
{
    auto* parameter = host.tree.getParameter ("limOutput");
    // setValueNotifyingHost takes the normalised value, so -3 dB on the -10..10 range goes in as
    // (-3 + 10) / 20 = 0.35.
    std::thread audio ([parameter] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (-3.0f)); });
    // Joining first means the change is complete before the slider is read, so the old value seen
    // next is not just a thread that has yet to run.
    audio.join();
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0) << "answered on the other thread";

    // Within a few of the follower's polls; the bound only keeps a broken follower from hanging the test.
    for (int waited = 0; waited < 2000 && slider.getValue() != -3.0; waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // The wait also ends after 200 passes of 10 ms with the value unchanged, so this check is what
    // decides the test.
    EXPECT_DOUBLE_EQ (slider.getValue(), -3.0);
}

TEST_F (KnobFixture, DoubleClickAndAltClickReturnToTheDefault)
{
    const juce::Point<float> at (30.0f, 30.0f);

    host.hostSet ("limOutput", 6.0f);
    slider.mouseDoubleClick (uitest::mouseEvent (slider, at, at, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (host.plainValue ("limOutput"), 0.0f);

    // Moved off the default again; otherwise the double-click's reset would already satisfy the
    // Alt-click's expectation.
    host.hostSet ("limOutput", -7.0f);
    const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // Press and release are at the same point, so there is no travel and the return to 0 can only
    // come from the Alt press.
    slider.mouseDown (uitest::mouseEvent (slider, at, at, altClick));
    slider.mouseUp (uitest::mouseEvent (slider, at, at, altClick));
    EXPECT_FLOAT_EQ (host.plainValue ("limOutput"), 0.0f);

    // A default that is not the middle of the range: "compRatio" returns to 1.50.
    velui::Knob ratio (host.tree, "compRatio", "Ratio", false);
    ratio.setSize (76, 100);
    host.hostSet ("compRatio", 8.0f);
    ratio.getSlider().mouseDoubleClick (
        uitest::mouseEvent (ratio.getSlider(), at, at, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (host.plainValue ("compRatio"), 1.5f, 1.0e-4f);
}

TEST_F (KnobFixture, ShiftDragMovesAtOneSixthOfTheRate)
{
    struct Case
    {
        // An initializer_list does not own its elements. Initialised inside this array, each
        // list's elements live as long as the array does, so go through the cases by reference and
        // don't keep a copy beyond it.
        std::initializer_list<std::pair<float, bool>> steps;
        float expected;
    };
    // The result is offset / 220 * 20 dB, or offset / 1320 * 20 dB with Shift. In the last two
    // cases both events are at the same x, and the whole offset from the press is measured again
    // at the newest event's rate: 66 px gives 1 dB with Shift and 6 dB once it is released, not 1
    // dB plus nothing.
    const Case cases[] = {
        { { { 22.0f, false } }, 2.0f },                  // 22 of 220 px: a tenth of 20 dB
        { { { 22.0f, true } }, 0.3f },                   // 22 of 1320 px: 0.33 dB, on the 0.1 dB grid
        { { { 132.0f, true } }, 2.0f },                  // six times the travel for the same change
        { { { 66.0f, true }, { 66.0f, false } }, 6.0f }, // Shift released mid-drag: the next event uses 220 px
        { { { 66.0f, false }, { 66.0f, true } }, 1.0f }, // Shift pressed mid-drag: the next event uses 1320 px
    };

    for (const auto& c : cases)
    {
        // The same knob serves every case and a drag moves from the current value, so without this
        // reset the results would add up.
        host.hostSet ("limOutput", 0.0f);
        drag (c.steps);
        EXPECT_NEAR (host.plainValue ("limOutput"), c.expected, 1.0e-4f);
    }
}

TEST_F (KnobFixture, DraggingIsOneGesture)
{
    drag ({ { 10.0f, false }, { 20.0f, false }, { 30.0f, false } });
    // Three drag events between one press and one release must share a single begin and end, so
    // that a host sees one edit and not three.
    EXPECT_EQ (host.gesturesBegun, 1);
    EXPECT_EQ (host.gesturesEnded, 1);
}

TEST (Knob, UnknownParameterGivesAFreeKnobWithoutTooltip)
{
    uitest::ParameterHost host;
    velui::Knob knob (host.tree, "noSuchParameter", "Ghost", true);
    knob.setSize (66, 58);

    EXPECT_FALSE (knob.isAttached());
    EXPECT_TRUE (knob.getSlider().getTooltip().isEmpty());
    // With no parameter there is no default to return to, so double-click reset has to be off.
    EXPECT_FALSE (knob.getSlider().isDoubleClickReturnEnabled());
    // 0.5 comes back unchanged only if the free knob's range contains it and no step size rounds
    // it.
    knob.getSlider().setValue (0.5);
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 0.5);
}

TEST (ChoiceSegment, ClickWritesItsIndexAsOneGestureAndHostChangesMoveTheHighlight)
{
    uitest::ParameterHost host;
    velui::ChoiceSegment segment (host.tree, "deqMode");
    segment.setSize (240, 26);

    // ASSERT, because the lines below index buttons up to 3 and must not run with fewer.
    ASSERT_EQ (segment.getNumButtons(), 4);
    // One digit per button in order, so a single comparison checks both that the right button is
    // lit and that the others are dark.
    const auto lit = [&]
    {
        juce::String s;
        for (int i = 0; i < segment.getNumButtons(); ++i)
            s << (segment.getButton (i).getToggleState() ? "1" : "0");
        return s;
    };

    EXPECT_EQ (segment.getButton (3).getButtonText(), "MAN");
    EXPECT_EQ (segment.getButton (3).getTooltip(), "DEQ Mode  |  MAN");
    EXPECT_EQ (velui::getRole (segment.getButton (0)), "accent");
    EXPECT_EQ (lit(), "1000"); // default ABOVE shown at once

    uitest::click (segment.getButton (2));
    EXPECT_FLOAT_EQ (host.plainValue ("deqMode"), 2.0f);
    EXPECT_EQ (lit(), "0010");
    EXPECT_EQ (host.gesturesBegun, 1);
    EXPECT_EQ (host.gesturesEnded, 1);

    // Clicking the lit button again leaves it lit and the value as it was (the framework's attachment
    // skips a gesture that would not change the value).
    uitest::click (segment.getButton (2));
    EXPECT_EQ (lit(), "0010");
    EXPECT_FLOAT_EQ (host.plainValue ("deqMode"), 2.0f);
    EXPECT_EQ (host.gesturesBegun, host.gesturesEnded);

    // The clicks above have already counted gestures, so the test compares with this snapshot. A
    // host change must only move the highlight; writing it back to the parameter as an edit would
    // raise the count.
    const auto gestures = host.gesturesBegun;
    host.hostSet ("deqMode", 3.0f);
    EXPECT_EQ (lit(), "0001");
    EXPECT_EQ (host.gesturesBegun, gestures);
}

TEST (ChoiceSegment, GivenTextsReplaceTheChoiceNames)
{
    uitest::ParameterHost host;
    velui::ChoiceSegment segment (host.tree, "limTruePeak", { "none", "double", "quad" });
    ASSERT_EQ (segment.getNumButtons(), 3);
    EXPECT_EQ (segment.getButton (1).getButtonText(), "double");
    // The given texts change only the wording: the parameter's default, index 1, is still the
    // button lit at the start.
    EXPECT_TRUE (segment.getButton (1).getToggleState());

    velui::ChoiceSegment unknown (host.tree, "noSuchParameter");
    // An unknown id gives an empty segment instead of a failure, so callers must not assume that
    // button 0 exists.
    EXPECT_EQ (unknown.getNumButtons(), 0);
}

TEST (Toggle, ClickWritesOneOrZeroAndFollowsTheHost)
{
    uitest::ParameterHost host;
    velui::Toggle toggle (host.tree, "bypass", "BYPASS", "danger");

    EXPECT_EQ (velui::getRole (toggle), "danger");
    // The label comes first and the parameter's name second. For an unknown id the name is empty
    // and the separator stays, as checked for the loose toggle below.
    EXPECT_EQ (toggle.getTooltip(), "BYPASS  |  Bypass");
    EXPECT_FALSE (toggle.getToggleState());

    uitest::click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_FLOAT_EQ (host.plainValue ("bypass"), 1.0f);
    EXPECT_EQ (host.gesturesEnded, 1);

    uitest::click (toggle);
    EXPECT_FLOAT_EQ (host.plainValue ("bypass"), 0.0f);
    EXPECT_EQ (host.gesturesEnded, 2);

    host.hostSet ("bypass", 1.0f);
    EXPECT_TRUE (toggle.getToggleState());

    velui::Toggle loose (host.tree, "noSuchParameter", "LOOSE");
    EXPECT_EQ (loose.getTooltip(), "LOOSE  |  ");
    // The role when the constructor is given none.
    EXPECT_EQ (velui::getRole (loose), "ink");
    EXPECT_FALSE (loose.isAttached());
}

TEST (TopBar, ActiveSlotLightsExactlyOneButtonAndStatusIsStored)
{
    velui::TopBar bar;
    // Slot 1 is B and slot 0 is A. Setting B first and then A shows that each call also puts out
    // the other button.
    bar.setActiveSlot (1);
    EXPECT_FALSE (bar.aButton.getToggleState());
    EXPECT_TRUE (bar.bButton.getToggleState());
    bar.setActiveSlot (0);
    EXPECT_TRUE (bar.aButton.getToggleState());
    EXPECT_FALSE (bar.bButton.getToggleState());

    // A click does not light a slot button by itself: the owner decides.
    uitest::click (bar.bButton);
    EXPECT_FALSE (bar.bButton.getToggleState());

    EXPECT_EQ (bar.copyButton.getTooltip(), "Copy the selected setting to the other slot");
    bar.setStatus ("BYPASSED", true);
    EXPECT_EQ (bar.getStatusText(), "BYPASSED");
    EXPECT_TRUE (bar.isStatusEmphasised());
}

TEST (HintBar, ButtonsSwitchLanguageAndGuideAndNameTheStateInEffect)
{
    velui::HintBar bar;
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    bar.setText ("Recall the A setting.", juce::String::fromUTF8 (u8"A の設定を呼び出します。"));

    // The steps build on each other: language and guide state carry over from row to row, so the
    // rows can't be reordered. A null press checks the state before any click.
    struct Step
    {
        juce::Button* press;
        const char* language;
        const char* guide;
        // Some rows initialise this with u8 literals, which convert to const char* only under the
        // rules before C++20.
        const char* shown;
    };
    const Step steps[] = {
        { nullptr, "EN", "GUIDE ON", "Recall the A setting." },
        { &bar.languageButton, "JP", "GUIDE ON", u8"A の設定を呼び出します。" },
        { &bar.guideButton, "JP", "GUIDE OFF", u8"説明はオフです。[GUIDE ON] で表示します。" },
        { &bar.languageButton, "EN", "GUIDE OFF", "Control guide is off. Press GUIDE ON to show descriptions." },
        { &bar.guideButton, "EN", "GUIDE ON", "Recall the A setting." },
    };

    int expectedChanges = 0;

    for (const auto& step : steps)
    {
        if (step.press != nullptr)
        {
            uitest::click (*step.press);
            ++expectedChanges;
        }

        EXPECT_EQ (bar.languageButton.getButtonText(), step.language);
        EXPECT_EQ (bar.guideButton.getButtonText(), step.guide);
        // setText ran once, before the steps. The guide's notice only covers the stored text,
        // which has to reappear in the last row without being set again.
        EXPECT_EQ (bar.getShownText(), juce::String::fromUTF8 (step.shown));
        // One call per click, and none from setText, whose call came after the callback was set.
        EXPECT_EQ (changes, expectedChanges);
    }

    EXPECT_EQ (bar.languageButton.getTooltip(), "English / Japanese");
    EXPECT_TRUE (bar.guideButton.getTooltip().isEmpty());
}

TEST (ControlGuide, LookupIsExactAndCaseSensitiveOver58UniqueIds)
{
    std::set<std::string> ids;
    for (const auto& entry : velui::controlGuide)
    {
        ids.insert (entry.id);
        // Comparing addresses also catches a repeated id: the lookup gives one row for a key, so
        // the other row with that id would fail here.
        EXPECT_EQ (velui::findGuideEntry (entry.id), &entry);
        // 10000 is the most bytes the check may read; it stops earlier at the terminating null.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (entry.textJa, 10000)) << entry.id;
    }

    EXPECT_EQ (ids.size(), 58u);
    EXPECT_STREQ (velui::controlGuide.front().id, "preset");
    EXPECT_STREQ (velui::controlGuide.back().id, "limSafeClip");

    struct Case
    {
        const char* key;
        // Null means the lookup must find nothing. Those keys are near misses: wrong case, one
        // character short, a trailing space, and empty.
        const char* english;
    };
    const Case cases[] = {
        { "act:copy", "Copy the current setting to the other slot." },
        { "deqGain", u8"Gain change \u00b1"
                     "12 dB. In the dynamic modes it acts as the ratio; in MAN it is a static boost or cut." },
        { "deqFreq", u8"Band frequency, 200 Hz\u2013"
                     "2 kHz. The RANGE switch multiplies it up to 20 kHz or down to 20 Hz." },
        { "Act:copy", nullptr },
        { "compthreshold", nullptr },
        { "act:cop", nullptr },
        { "act:copy ", nullptr },
        { "", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto* entry = velui::findGuideEntry (c.key);

        if (c.english == nullptr)
        {
            EXPECT_EQ (entry, nullptr) << c.key;
            continue;
        }

        ASSERT_NE (entry, nullptr) << c.key;
        // Compared as strings, since EXPECT_EQ on two const char* would compare the pointers.
        EXPECT_EQ (juce::String::fromUTF8 (entry->textEn), juce::String::fromUTF8 (c.english));
    }

    const auto* alRange = velui::findGuideEntry ("alRange");
    ASSERT_NE (alRange, nullptr);
    EXPECT_TRUE (juce::String::fromUTF8 (alRange->textJa)
                     .startsWith (juce::String::fromUTF8 (u8"上下それぞれの最大補正量（0〜6 dB）")));

    // Every parameter but "bypass" and "deltaListen" has a row under its own id ("bypass" is "act:bypass").
    uitest::ParameterHost host;
    int parameterRows = 0;
    for (auto* p : host.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            parameterRows += velui::findGuideEntry (withId->paramID) != nullptr ? 1 : 0;
    // A new parameter with a row of its own raises this number, and the 58 above as well. The
    // remaining 58 - 47 = 11 rows have ids that are not a parameter's.
    EXPECT_EQ (parameterRows, 47);
}
