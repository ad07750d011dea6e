// The 41 ms tick: copied telemetry, falling holds, the status text and the status line.
#include "EditorTestSupport.h"

#include "ui/editor/EditorFormat.h"

using editortest::EditorFixture;

// Nothing is published and refreshDisplay is not called here, so these are the values a display
// holds before the test gives it any telemetry. Levels start at their floors, not at 0 dB, which
// would read as full scale.
TEST_F (EditorFixture, FreshEditorShowsTheInitialValues)
{
    const auto& d = editor->getDisplay();
    EXPECT_FLOAT_EQ (d.inPeakDb[0], -140.0f);
    EXPECT_FLOAT_EQ (d.outHoldDb[1], -140.0f);
    EXPECT_FLOAT_EQ (d.inIntegratedLufs, -120.0f);
    EXPECT_FLOAT_EQ (d.handoffShareComp, 0.55f);
    EXPECT_TRUE (d.alGateHolding);
    EXPECT_FALSE (d.clipIn());
}

// The hold and the level part ways only when the level drops: the level follows at once while the
// hold loses 0.6 dB per refreshDisplay call. The test calls the tick by hand, so the count of
// calls, not elapsed time, fixes the expected numbers.
TEST_F (EditorFixture, HoldFallsPointSixDbPerTickUntilItMeetsTheLevel)
{
    // One input and one output channel, with different indices, carry the same level, so a mix-up
    // of sides or channels would show in the checks on inHoldDb[0] and outHoldDb[1].
    publish ([] (TelemetryRecord& t) { t.inPeakDb[0] = t.outPeakDb[1] = -10.0f; });
    editor->refreshDisplay();
    EXPECT_FLOAT_EQ (editor->getDisplay().inHoldDb[0], -10.0f);

    publish ([] (TelemetryRecord& t) { t.inPeakDb[0] = t.outPeakDb[1] = -40.0f; });
    editor->refreshDisplay();
    EXPECT_NEAR (editor->getDisplay().inHoldDb[0], -10.6f, 1e-4f);
    EXPECT_NEAR (editor->getDisplay().outHoldDb[1], -10.6f, 1e-4f);
    EXPECT_FLOAT_EQ (editor->getDisplay().inPeakDb[0], -40.0f);

    // Counting starts at 2 because the refresh above was the first falling tick. After ten ticks
    // the hold is at -10 - 10 * 0.6 = -16 dB.
    for (int tick = 2; tick <= 10; ++tick)
        editor->refreshDisplay();
    EXPECT_NEAR (editor->getDisplay().inHoldDb[0], -16.0f, 1e-3f);

    // After 49 ticks the hold is at -10 - 29.4 = -39.4 dB, still above the level; the 50th brings
    // it to -40. The wider tolerance of 1e-3 leaves room for the rounding that repeated float
    // steps add up.
    for (int tick = 11; tick <= 49; ++tick)
        editor->refreshDisplay();
    EXPECT_GT (editor->getDisplay().inHoldDb[0], -40.0f);
    editor->refreshDisplay();
    EXPECT_NEAR (editor->getDisplay().inHoldDb[0], -40.0f, 1e-3f);

    // A higher level lifts the hold at once.
    publish ([] (TelemetryRecord& t) { t.inPeakDb[0] = -3.0f; });
    editor->refreshDisplay();
    EXPECT_FLOAT_EQ (editor->getDisplay().inHoldDb[0], -3.0f);
}

// The gate flag is set to false because a fresh display has it true, so a field that was not
// copied would be noticed.
TEST_F (EditorFixture, TelemetryFieldsAreCopiedOnEveryTick)
{
    publish (
        [] (TelemetryRecord& t)
        {
            t.inShortTermLufs = -20.0f;
            t.deqGainDb = -2.5f;
            t.handoffShareLim = 0.4f;
            t.alGateHolding = false;
            t.deClipActive = true;
            t.safetyClipDb = 0.3f;
        });
    editor->refreshDisplay();

    const auto& d = editor->getDisplay();
    EXPECT_FLOAT_EQ (d.inShortTermLufs, -20.0f);
    EXPECT_FLOAT_EQ (d.deqGainDb, -2.5f);
    EXPECT_FLOAT_EQ (d.handoffShareLim, 0.4f);
    EXPECT_FALSE (d.alGateHolding);
    EXPECT_TRUE (d.deClipActive);
    EXPECT_FLOAT_EQ (d.safetyClipDb, 0.3f);
}

TEST_F (EditorFixture, StatusTextShowsBypassEmphasisedOverAutoHandoff)
{
    // The middle dot is not ASCII, so the literal has to go through fromUTF8 to compare equal to
    // the text on screen.
    const auto handoff = juce::String::fromUTF8 (u8"AUTO-HANDOFF \u00b7 1+2+3");

    editor->refreshDisplay();
    EXPECT_TRUE (editor->topBar.getStatusText().isEmpty());

    // Both reasons for a status text hold at the same time here, which is what puts their
    // precedence to the test.
    publish ([] (TelemetryRecord& t) { t.handoffActive = true; });
    setParameter ("bypass", 1.0f);
    editor->refreshDisplay();
    EXPECT_EQ (editor->topBar.getStatusText(), "BYPASSED");
    EXPECT_TRUE (editor->topBar.isStatusEmphasised());

    // The handoff flag is still published as true, so clearing the parameter alone must bring its
    // text back, this time without emphasis.
    setParameter ("bypass", 0.0f);
    editor->refreshDisplay();
    EXPECT_EQ (editor->topBar.getStatusText(), handoff);
    EXPECT_FALSE (editor->topBar.isStatusEmphasised());

    publish ([] (TelemetryRecord& t) { t.handoffActive = false; });
    editor->refreshDisplay();
    EXPECT_TRUE (editor->topBar.getStatusText().isEmpty());
}

// A host that bypasses the plug-in itself (LV2's "enabled" control at 0) lights BYPASS and the status until it
// processes normally again; the "bypass" parameter and the button's own state are never touched.
TEST_F (EditorFixture, HostBypassLightsBypassWithoutChangingTheParameter)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Reads how the button is drawn, not its toggle state; the two differ when only the host
    // bypasses. Being a lambda, it looks afresh after each step's refresh.
    const auto lit = [&] { return velui::isDrawnOn (editor->toggle ("bypass")); };

    struct Step
    {
        bool hostBypass;
        float parameter;
        bool expectLit;
    };
    // The expected light is "host bypass or parameter". The fourth step ends the host's bypass
    // while the parameter is 1, so BYPASS must stay lit; the fifth clears both and it must go
    // dark.
    for (const auto& step : { Step{ true, 0.0f, true }, Step{ false, 0.0f, false }, Step{ true, 1.0f, true },
                              Step{ false, 1.0f, true }, Step{ false, 0.0f, false } })
    {
        setParameter ("bypass", step.parameter);
        // The buffer is reused and processed in place, so clearing it gives each step silence
        // instead of the previous step's output.
        block.clear();
        if (step.hostBypass)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
        editor->refreshDisplay();

        const auto what = juce::String ("host bypass ") + (step.hostBypass ? "on" : "off") + ", parameter "
                          + juce::String (step.parameter);
        EXPECT_EQ (lit(), step.expectLit) << what;
        EXPECT_EQ (editor->topBar.getStatusText() == "BYPASSED", step.expectLit) << what;
        EXPECT_EQ (editor->topBar.isStatusEmphasised(), step.expectLit) << what;
        EXPECT_EQ (parameter ("bypass"), step.parameter) << what;
        EXPECT_EQ (editor->toggle ("bypass").getToggleState(), step.parameter > 0.5f) << what;
    }
}

TEST_F (EditorFixture, TheTimerRefreshesTheDisplayByItself)
{
    // Waits for the tick with a bound far past any load: only a timer that never fires fails here.
    publish ([] (TelemetryRecord& t) { t.outPeakDb[0] = -7.0f; });
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    // Timer callbacks arrive through the message loop, so the test has to run it in short slices;
    // sleeping on this thread would never deliver a tick. The loop ends as soon as the value
    // appears, and the check below decides whether it came or time ran out.
    while (editor->getDisplay().outPeakDb[0] != -7.0f && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_FLOAT_EQ (editor->getDisplay().outPeakDb[0], -7.0f);
}

// The rate is given in Hz and shown in kHz with one decimal, kept even when it is zero (48000
// gives 48.0), and the layout name appears in the case it was passed in.
TEST (EditorFormat, StatusAndSignalFlowFormatLines)
{
    const auto dot = juce::String::fromUTF8 (u8"\u00b7");
    EXPECT_EQ (editorformat::formatLine ("STEREO", 44100.0f, 216),
               "STEREO  " + dot + "  44.1 kHz  " + dot + "  latency 216 smp");
    EXPECT_EQ (editorformat::formatLine ("Stereo", 48000.0f, 224),
               "Stereo  " + dot + "  48.0 kHz  " + dot + "  latency 224 smp");
    EXPECT_EQ (editorformat::formatLine ("STEREO", 96000.0f, 320),
               "STEREO  " + dot + "  96.0 kHz  " + dot + "  latency 320 smp");
}

namespace
{
// Every pixel that differs between `before` and `after` lies in `allowed`; and enough of them differ to mean
// something changed at all.
void expectChangesOnlyIn (const juce::Image& before, const juce::Image& after, const juce::RectangleList<int>& allowed,
                          int atLeast)
{
    // Both images must have the same size, since the loops take their bounds from the first. Only
    // the first stray pixel is stored, to give the failure message a place to look, while the
    // count goes on.
    int changed = 0, outside = 0;
    juce::Point<int> firstOutside;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
            {
                ++changed;
                if (! allowed.containsPoint ({ x, y }) && outside++ == 0)
                    firstOutside = { x, y };
            }
    // Without this lower bound, two identical images would pass and prove nothing about the areas.
    EXPECT_GE (changed, atLeast);
    EXPECT_EQ (outside, 0) << "first at " << firstOutside.toString();
}

juce::Rectangle<int> onScreen (const juce::Component& c)
{
    return c.getBoundsInParent().transformedBy (c.getTransform());
}
} // namespace

// A tick redraws only the areas that move: whatever a change of every published figure alters on screen lies
// inside them (the top bar and the controls redraw themselves when they change), in both views and at two sizes.
TEST_F (EditorFixture, ATickRedrawsEverythingThatMoves)
{
    setParameter ("alOn", 1.0f);
    for (const float scale : { 1.0f, 1.5f })
        for (const bool detail : { false, true })
        {
            SCOPED_TRACE (juce::String (detail ? "detail at " : "compact at ") + juce::String (scale));
            editor->showAtScale (scale);
            editor->setDetailView (detail);
            // The previous round left the display at the changed figures. A default record takes
            // the levels back so that the next publish alters them again, though the peak holds
            // fall only 0.6 dB in this one tick.
            publish ([] (TelemetryRecord& t) { t = TelemetryRecord(); });
            editor->refreshDisplay();
            const auto before = snapshot();

            publish (
                [] (TelemetryRecord& t)
                {
                    t.inPeakDb[0] = t.inPeakDb[1] = -6.0f;
                    t.outPeakDb[0] = t.outPeakDb[1] = -1.0f;
                    t.inMomentaryLufs = t.outMomentaryLufs = -12.0f;
                    t.inShortTermLufs = t.outShortTermLufs = -13.0f;
                    t.inIntegratedLufs = t.outIntegratedLufs = -14.0f;
                    t.deqGainDb = -2.0f;
                    t.alGainDb = 1.5f;
                    t.alGateHolding = false;
                    t.compGrDb = 3.0f;
                    t.limGrDb = 2.0f;
                    t.safetyClipDb = 0.4f;
                    t.clipInLatched[0] = t.clipOutLatched[1] = true;
                    t.sampleRate = 96000.0f;
                    t.crestDb = 9.0f;
                    t.handoffActive = true;
                    t.handoffShareEq = 0.5f;
                    t.deClipActive = true;
                });
            editor->refreshDisplay();

            // The top bar and the history redraw themselves.
            auto allowed = editor->getLastTickAreas();
            allowed.add (onScreen (editor->topBar));
            allowed.add (onScreen (editor->history));
            expectChangesOnlyIn (before, snapshot(), allowed, 1000);
        }
}

// A tick between changes redraws only what follows the telemetry; one after a parameter moved redraws the
// painted panels too, which show the stage switches and Auto Level's range.
TEST_F (EditorFixture, ATickAfterAParameterChangeRedrawsWhatItShows)
{
    struct Change
    {
        const char* id;
        float value;
    };
    // The changes build on each other, as no round puts its parameter back. Auto Level is
    // therefore already on when its range is changed in the last round.
    const Change changes[] = {
        { "deqOn", 0.0f }, { "compOn", 0.0f }, { "limOn", 0.0f }, { "alOn", 1.0f }, { "alRange", 9.0f }
    };
    editor->showAtScale (1.5f);
    editor->setDetailView (true);
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.id);
        // The first tick takes up the parameter change left by the previous round or the setup;
        // the second has no change to show and so must leave the stage cards out.
        editor->refreshDisplay();
        editor->refreshDisplay();
        // The check fails only if the whole rectangle is covered, so areas for moving figures may
        // still overlap part of the cards.
        EXPECT_FALSE (editor->getLastTickAreas().containsRectangle (onScreen (editor->stageCards)));
        const auto before = snapshot();

        setParameter (change.id, change.value);
        editor->refreshDisplay();
        // The top bar is not added here, unlike in the test above, so a pixel changing there
        // outside the tick's areas would fail. The minimum of 20 pixels is low because one switch
        // or range alters far less than a full set of figures.
        auto allowed = editor->getLastTickAreas();
        allowed.add (onScreen (editor->control (change.id)));
        allowed.add (onScreen (editor->history));
        expectChangesOnlyIn (before, snapshot(), allowed, 20);
    }
}
