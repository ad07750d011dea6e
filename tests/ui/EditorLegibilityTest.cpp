// Every text of the editor can be read: in both views and both languages each painted text and each
// component's text fits its box at its font, shows whole, overlaps no other text and has nothing drawn through it.
#include "EditorTestSupport.h"
#include "PaintedTextSupport.h"

#include "ui/editor/EditorLayout.h"
#include "DemoProgramme.h"
#include "ui/kit/ControlGuide.h"
#include "ui/kit/Snapshot.h"

#include <algorithm>
#include <map>

using editortest::EditorFixture;
using painted::describe;

namespace
{

struct Scene
{
    bool detail, japanese, busy, bypassed, guideOff;

    juce::String name() const
    {
        return juce::String (detail ? "detail" : "compact") + (japanese ? " JP" : " EN") + (busy ? " busy" : " idle")
               + (bypassed ? " bypassed" : "") + (guideOff ? " guide off" : "");
    }
};

const Scene scenes[] = {
    { false, false, false, false, false }, { false, true, true, false, false }, { false, false, true, true, true },
    { true, false, true, false, false },   { true, true, false, false, false }, { true, true, true, true, true },
};

// The widest figures the displays show in use: three stages working, every lamp lit, a share of 100 %.
void publishBusy (TelemetryRecord& t)
{
    t.inPeakDb[0] = t.inPeakDb[1] = -0.3f;
    t.outPeakDb[0] = t.outPeakDb[1] = -1.0f;
    t.inMomentaryLufs = -10.4f;
    t.outMomentaryLufs = -9.1f;
    t.inShortTermLufs = -12.8f;
    t.outShortTermLufs = -11.6f;
    t.inIntegratedLufs = -99.9f;
    t.outIntegratedLufs = -13.2f;
    t.deqGainDb = -12.0f;
    t.alGainDb = -6.0f;
    t.alGateHolding = false;
    t.compGrDb = 12.5f;
    t.limGrDb = 9.8f;
    t.safetyClipDb = 2.45f;
    t.clipInLatched[0] = t.clipOutLatched[1] = true;
    t.crestDb = 19.9f;
    t.handoffShareEq = 0.0f;
    t.handoffShareComp = 1.0f;
    t.handoffShareLim = 0.0f;
    t.handoffActive = true;
    t.deClipActive = true;
}

bool contains (juce::Rectangle<float> outer, juce::Rectangle<float> inner, float tolerance)
{
    return outer.expanded (tolerance).contains (inner);
}

// Pixels under the text's glyph box that differ from its first one: a line, a frame or a fill runs through it.
int pixelsUnder (const juce::Image& bare, juce::Rectangle<float> ink)
{
    const auto box = ink.reduced (1.0f).getSmallestIntegerContainer().getIntersection (bare.getBounds());
    if (box.isEmpty())
        return 0;

    const auto ground = bare.getPixelAt (box.getX(), box.getY());
    int differing = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (! uitest::near (bare.getPixelAt (x, y), ground, 10))
                ++differing;
    return differing;
}

// Every rule a painted text must keep; returns one line per fault.
juce::StringArray faultsOf (const std::vector<painted::Text>& texts, const juce::Image& bare)
{
    juce::StringArray faults;

    for (const auto& t : texts)
    {
        if (t.ink.getWidth() > t.area().getWidth() + 0.01f || t.font().getHeight() > t.area().getHeight() + 0.01f)
            faults.add (describe (t) + " needs " + juce::String (t.ink.getWidth(), 1) + " x "
                        + juce::String (t.font().getHeight(), 1) + " px");
        else if (! contains (t.visible, t.ink, 0.5f))
            faults.add (describe (t) + " is cut by its component at " + t.visible.toNearestInt().toString());

        if (const auto n = pixelsUnder (bare, t.ink); n > 0)
            faults.add (describe (t) + " has " + juce::String (n) + " pixels of something else under it");
    }

    for (size_t i = 0; i < texts.size(); ++i)
    {
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            const auto& a = texts[i];
            const auto& b = texts[j];
            const auto across =
                juce::jmin (a.ink.getRight(), b.ink.getRight()) - juce::jmax (a.ink.getX(), b.ink.getX());
            const auto down =
                juce::jmin (a.ink.getBottom(), b.ink.getBottom()) - juce::jmax (a.ink.getY(), b.ink.getY());

            if (down <= 0.5f)
                continue;

            if (across > 0.5f)
                faults.add (describe (a) + " overlaps " + describe (b));
            else if (across > -3.0f)
                faults.add (describe (a) + " runs into " + describe (b));

            // Two texts side by side on one line of one painter share their baseline.
            if (a.painted.source == b.painted.source && across > -12.0f && std::abs (a.baseline - b.baseline) > 1.0f)
                faults.add (describe (a) + " and " + describe (b) + " sit on baselines "
                            + juce::String (std::abs (a.baseline - b.baseline), 1) + " px apart");
        }
    }

    return faults;
}

} // namespace

TEST_F (EditorFixture, EveryTextFitsItsBoxInBothViewsAndLanguages)
{
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name());
        editor.reset();
        processor.telemetry.store (TelemetryRecord{});
        setParameter ("bypass", scene.bypassed ? 1.0f : 0.0f);
        open();
        editor->setDetailView (scene.detail);

        if (scene.busy)
            publish (publishBusy);
        if (scene.japanese)
            uitest::click (editor->hintBar.languageButton);
        if (scene.guideOff)
            uitest::click (editor->hintBar.guideButton);
        editor->refreshDisplay();

        const auto texts = painted::paintEverything (*editor);
        EXPECT_GT (texts.size(), scene.detail ? 150u : 60u);

        for (const auto& fault : faultsOf (texts, painted::renderWithoutTexts (*editor)))
            ADD_FAILURE() << fault;
    }
}

// Every guide text shows whole in the hint bar of either view: wrapped at most onto the lines the bar holds,
// every line inside the bar and clear of its buttons.
TEST_F (EditorFixture, EveryGuideTextFitsTheHintBar)
{
    for (const bool detail : { false, true })
    {
        editor->setDetailView (detail);

        for (const bool japanese : { false, true })
        {
            if (editor->hintBar.isJapanese() != japanese)
                uitest::click (editor->hintBar.languageButton);

            for (const auto& row : velui::controlGuide)
            {
                SCOPED_TRACE (juce::String (detail ? "detail " : "compact ") + (japanese ? "JP " : "EN ") + row.id);
                editor->showHint (row.id);
                const auto texts = painted::paintEverything (editor->hintBar);

                juce::String shown;
                std::vector<painted::Text> lines;
                for (const auto& t : texts)
                    if (t.painted.source == &editor->hintBar)
                    {
                        shown += t.text();
                        lines.push_back (t);
                    }

                const auto full = editor->hintBar.getShownText();
                EXPECT_EQ (shown.removeCharacters (" "), full.removeCharacters (" "));

                for (const auto& fault : faultsOf (lines, {}))
                    ADD_FAILURE() << fault;

                for (const auto& line : lines)
                    for (auto* button : { &editor->hintBar.languageButton, &editor->hintBar.guideButton })
                        EXPECT_FALSE (line.ink.intersects (button->getBounds().toFloat())) << describe (line);
            }
        }
    }
}

// A knob's value box holds its parameter's text at either end of the range and in the middle.
TEST_F (EditorFixture, EveryKnobValueFitsItsBox)
{
    editor->setDetailView (true);
    std::vector<velui::Knob*> knobs;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* knob = dynamic_cast<velui::Knob*> (&c))
            knobs.push_back (knob);
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*editor);
    ASSERT_EQ (knobs.size(), 29u);

    for (auto* knob : knobs)
    {
        const auto id = knob->getProperties()["parameterId"].toString();
        auto* parameter = processor.parameters.getParameter (id);

        for (const float position : { 0.0f, 0.5f, 1.0f })
        {
            for (const float range : { 0.0f, 2.0f })
            {
                SCOPED_TRACE (id + " at " + juce::String (position) + ", range " + juce::String (range));
                setParameter ("deqRange", range);
                parameter->setValueNotifyingHost (position);
                for (const auto& fault : faultsOf (painted::paintEverything (*knob), {}))
                    ADD_FAILURE() << fault;
            }
        }
    }
}

namespace
{

std::vector<painted::Text> textsFrom (const std::vector<painted::Text>& texts, const juce::Component* source)
{
    std::vector<painted::Text> result;
    for (const auto& t : texts)
        if (t.painted.source == source)
            result.push_back (t);
    return result;
}

} // namespace

// The level scales: numerals a line and a half apart, no text box crossing the meter panel's rule, the heading
// over the meters it names.
TEST_F (EditorFixture, MeterScalesAreSpacedSeparatedAndHeaded)
{
    for (const bool detail : { false, true })
    {
        SCOPED_TRACE (detail ? "detail" : "compact");
        editor->setDetailView (detail);
        const auto texts = textsFrom (painted::paintEverything (*editor), editor.get());

        std::map<std::pair<int, int>, std::vector<painted::Text>> columns;
        for (const auto& t : texts)
            if (t.text().containsOnly ("-0123456789"))
                columns[{ juce::roundToInt (t.area().getX()), juce::roundToInt (t.area().getWidth()) }].push_back (t);

        int scales = 0;
        float scalesRight = 0.0f;
        for (auto& [where, column] : columns)
        {
            if (column.size() < 5)
                continue;
            ++scales;
            scalesRight = juce::jmax (scalesRight, column.front().area().getRight());
            std::sort (column.begin(), column.end(), [] (auto& a, auto& b) { return a.ink.getY() < b.ink.getY(); });
            for (size_t i = 1; i < column.size(); ++i)
                EXPECT_GE (column[i].ink.getCentreY() - column[i - 1].ink.getCentreY(),
                           1.5f * column[i].font().getHeight())
                    << describe (column[i - 1]) << " / " << describe (column[i]);
        }
        EXPECT_EQ (scales, 2);

        const auto separator = (float) editorlayout::meterPanelX (editor->getWidth(), detail) - 14.0f;
        for (const auto& t : texts)
            if (t.area().getY() < 392.0f && t.area().getBottom() > 88.0f && t.area().getX() < separator)
                EXPECT_LE (t.area().getRight(), separator) << describe (t);

        // The heading stands over the meters: it ends where their scales end.
        const auto master = std::find_if (texts.begin(), texts.end(), [] (auto& t) { return t.text() == "MASTER"; });
        ASSERT_NE (master, texts.end());
        EXPECT_LE (master->ink.getRight(), scalesRight + 0.5f) << describe (*master);
    }
}

// Each segment row says what it sets, in a caption right above it.
TEST_F (EditorFixture, SegmentRowsAreCaptioned)
{
    editor->setDetailView (true);
    const auto texts = textsFrom (painted::paintEverything (*editor), editor.get());

    const std::pair<velui::ChoiceSegment*, const char*> rows[] = {
        { &editor->segment ("deqRange"), "FREQ RANGE" },      { &editor->segment ("deqMode"), "MODE" },
        { &editor->segment ("deqCrest"), "DETECTOR" },        { &editor->segment ("compCrest"), "DETECTOR" },
        { &editor->segment ("compScHpf"), "SIDE-CHAIN HPF" }, { &editor->segment ("limTruePeak"), "TRUE PEAK" },
    };

    for (const auto& [segment, caption] : rows)
    {
        const auto row = segment->getBounds().toFloat();
        const auto found = std::any_of (texts.begin(), texts.end(),
                                        [&, c = caption] (const painted::Text& t)
                                        {
                                            return t.text() == c && t.ink.getBottom() <= row.getY() + 0.5f
                                                   && t.ink.getBottom() >= row.getY() - 8.0f
                                                   && t.ink.getX() >= row.getX() - 1.0f
                                                   && t.ink.getX() < row.getRight();
                                        });
        EXPECT_TRUE (found) << caption << " over " << row.toString();
    }
}

// A knob's face is at least twice as tall as its value text, in either view.
TEST_F (EditorFixture, KnobFacesAreLargerThanTheirValueText)
{
    for (const bool detail : { false, true })
    {
        editor->setDetailView (detail);
        for (auto* c : editor->getChildren())
        {
            auto* knob = dynamic_cast<velui::Knob*> (c);
            if (knob == nullptr || ! knob->isVisible())
                continue;

            auto& slider = knob->getSlider();
            const auto face = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.toFloat();
            EXPECT_GE (velui::LookAndFeel::knobBodyDiameter (face), 2.0f * 14.5f)
                << knob->getProperties()["parameterId"].toString() << " face " << face.toString();
        }
    }
}

// The figures say what the stages do: the band frequency the EQ works at, boosts with a plus.
TEST_F (EditorFixture, ReadoutsShowTheBandFrequencyAndTheSignOfTheEqGain)
{
    editor->setDetailView (true);

    struct FrequencyCase
    {
        float range, frequency;
        const char* shown;
    };
    const FrequencyCase frequencies[] = {
        { 2.0f, 250.0f, "2.50 kHz" },  { 1.0f, 250.0f, "250 Hz" },    { 0.0f, 250.0f, "25.0 Hz" },
        { 2.0f, 2000.0f, "20.0 kHz" }, { 1.0f, 1200.0f, "1.20 kHz" }, { 0.0f, 200.0f, "20.0 Hz" },
    };
    auto* frequency = processor.parameters.getParameter ("deqFreq");

    for (const auto& c : frequencies)
    {
        setParameter ("deqRange", c.range);
        setParameter ("deqFreq", c.frequency);
        juce::StringArray shown;
        for (const auto& t : painted::paintEverything (editor->knob ("deqFreq")))
            shown.add (t.text());
        EXPECT_TRUE (shown.contains (c.shown)) << c.shown << " in " << shown.joinIntoString (" | ");
        EXPECT_EQ (frequency->getCurrentValueAsText(), juce::String (c.frequency, 0) + " Hz"); // the host's text
    }

    // A typed frequency is the band's: at x10, 3 kHz is a knob value of 300 Hz.
    setParameter ("deqRange", 2.0f);
    EXPECT_DOUBLE_EQ (editor->knob ("deqFreq").getSlider().getValueFromText ("3 kHz"), 300.0);

    struct GainCase
    {
        float gainDb;
        const char* card;
    };
    const GainCase gains[] = { { 3.0f, "+3.0 dB" }, { -3.0f, "-3.0 dB" }, { 0.02f, "0.0 dB" } };

    for (const auto& c : gains)
    {
        publish ([&] (TelemetryRecord& t) { t.deqGainDb = c.gainDb; });
        editor->refreshDisplay();
        const auto texts = textsFrom (painted::paintEverything (*editor), &editor->stageCards);
        const auto card = std::find_if (
            texts.begin(), texts.end(),
            [] (auto& t) { return t.area().getY() > 200.0f && t.area().getY() < 230.0f && t.area().getX() < 300.0f; });
        ASSERT_NE (card, texts.end());
        EXPECT_EQ (card->text(), juce::String (c.card));
    }
}

// The format line is shown once per view, in the status line.
TEST_F (EditorFixture, TheFormatLineAppearsOnce)
{
    for (const bool detail : { false, true })
    {
        editor->setDetailView (detail);
        const auto texts = painted::paintEverything (*editor);
        const auto formatLines =
            std::count_if (texts.begin(), texts.end(), [] (auto& t) { return t.text().contains ("latency"); });
        EXPECT_EQ (formatLines, 1) << (detail ? "detail" : "compact");
    }
}

// Each painted panel owns its area: every text it paints lies inside it, in both views.
TEST_F (EditorFixture, EachPanelPaintsInsideItsOwnArea)
{
    for (const bool detail : { false, true })
    {
        SCOPED_TRACE (detail ? "detail" : "compact");
        editor->setDetailView (detail);
        const auto texts = painted::paintEverything (*editor);
        for (const EditorPanel* panel :
             { &editor->readouts, &editor->stageCards, &editor->autoLevelPanel, &editor->signalFlow })
        {
            if (! panel->isVisible())
                continue;
            const auto own = textsFrom (texts, panel);
            EXPECT_FALSE (own.empty());
            for (const auto& t : own)
                EXPECT_TRUE (panel->getBounds().toFloat().contains (t.area())) << painted::describe (t);
        }
    }
}

// The history strip after the demo programme, read at a column in both views and languages and at three sizes:
// every text of the strip fits its box and clears the others, and a picture of each is written for a person to
// look at (build/tests/ui-snapshots/history-*.png).
TEST_F (EditorFixture, TheHistoryOfTheDemoReadsAtEverySize)
{
    const auto demo = makeDemoProgramme (48000.0, 8.0);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start + 512 <= demo.getNumSamples(); start += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, demo, ch, start, 512);
        processor.processBlock (block, midi);
        if ((start / 512) % 4 == 0)
            editor->refreshDisplay();
    }
    editor->refreshDisplay();

    for (const bool japanese : { false, true })
    {
        if (japanese)
            uitest::click (editor->hintBar.languageButton);
        for (const bool detail : { false, true })
            for (const float scale : { 0.6f, 1.0f, 2.0f })
            {
                const auto name = juce::String ("history-") + (detail ? "detail-" : "compact-")
                                  + (japanese ? "ja-" : "en-") + juce::String (juce::roundToInt (scale * 100));
                SCOPED_TRACE (name);
                editor->showAtScale (scale);
                editor->setDetailView (detail);
                auto& view = editor->history;
                const auto at = view.getPlotBounds().getCentre().toFloat();
                view.mouseMove (uitest::mouseEvent (view, at, at, {}));
                EXPECT_TRUE (view.describeColumnAt (at.toInt()).contains ("LIM "));

                for (const auto& fault : faultsOf (painted::paintEverything (view), painted::renderWithoutTexts (view)))
                    ADD_FAILURE() << fault;
                if (scale != 0.6f)
                    EXPECT_TRUE (velui::writeSnapshotPng (*editor, editor->getWidth(), editor->getHeight(),
                                                          uitest::snapshotFile (name)));
            }
    }
}
