// The three stage cards with their arrows, and the Auto-Handoff share bars.
#include "ui/editor/EditorFormat.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

using namespace velui;
using juce::Justification;
using Rect = juce::Rectangle<float>;

void VelmoraCorvaneEditor::paintStageCards (juce::Graphics& g)
{
    const auto a = detailView ? 200.0f : 168.0f;
    const auto gap = detailView ? 16.0f : 10.0f;
    const auto accent = lookAndFeel.getAccent();

    struct Card
    {
        const char* number;
        const char* title;
        float value;
        const char* subtitle;
        bool on;
    };

    const Card cards[] = {
        { "1", "DYNAMIC EQ", std::abs (display.deqGainDb), "boost / cut", deqOnToggle.getToggleState() },
        { "2", "COMPRESSOR", display.compGrDb, "gain reduction", compOnToggle.getToggleState() },
        { "3", "LIMITER", display.limGrDb, "gain reduction", limOnToggle.getToggleState() },
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto& card = cards[i];
        const auto x = 262.0f + (float) i * (a + gap);

        g.setColour (ink);
        g.drawRect (Rect (x, 176.0f, a, 104.0f), 1.4f);

        g.setColour (card.on ? accent : rule);
        g.fillEllipse (Rect (x + 10.0f, 185.0f, 20.0f, 20.0f));
        g.setColour (card.on ? paper : inkSoft);
        g.setFont (displayFont (12.0f, true, 0.0f));
        g.drawText (card.number, Rect (x + 10.0f, 185.0f, 20.0f, 20.0f), Justification::centred, false);

        g.setColour (ink);
        g.setFont (textFont (11.5f, false, 0.12f));
        g.drawText (card.title, Rect (x + 38.0f, 188.0f, a - 92.0f, 14.0f), Justification::centredLeft, false);

        g.setFont (displayFont (26.0f, true, 0.0f));
        g.drawText (editorformat::stageCardValue (card.value), Rect (x + 10.0f, 214.0f, a - 20.0f, 30.0f),
                    Justification::centredLeft, false);

        g.setColour (inkSoft);
        g.setFont (textFont (10.5f, false, 0.12f));
        g.drawText (card.subtitle, Rect (x + 10.0f, 242.0f, a - 20.0f, 15.0f), Justification::centredLeft, false);

        const Rect bar (x + 10.0f, 260.0f, a - 20.0f, 9.0f);
        g.setColour (paper);
        g.fillRect (bar);
        g.setColour (ink);
        g.drawRect (bar, 1.0f);

        const auto f = juce::jlimit (0.0f, 1.0f, card.value / 12.0f);
        g.setColour (card.on ? accent : rule);
        g.fillRect (Rect (x + 11.4f, 261.4f, juce::jmax (0.0f, (a - 22.8f) * f), 6.2f));

        if (i < 2)
        {
            const auto s = x + a + 2.0f;
            const auto e = s + gap;
            g.setColour (ink);
            g.drawLine (s, 228.0f, e - 4.0f, 228.0f, 1.4f);
            juce::Path tip;
            tip.addTriangle (e - 4.0f, 224.5f, e - 4.0f, 231.5f, e, 228.0f);
            g.fillPath (tip);
        }
    }
}

void VelmoraCorvaneEditor::paintHandoffShares (juce::Graphics& g)
{
    const auto x0 = (float) juce::jmin (660, editorlayout::meterPanelX (getWidth(), detailView) - 162);
    const char* const labels[] = { "EQ", "COMP", "LIM" };

    for (int c = 0; c < 3; ++c)
    {
        const auto x = x0 + 50.0f * (float) c;
        const auto share = display.handoffShares()[(size_t) c];

        g.setColour (inkSoft);
        g.setFont (textFont (10.0f, false, 0.12f));
        g.drawText (labels[c], Rect (x, 358.0f, 30.0f, 14.0f), Justification::centredLeft, false);

        g.setColour (ink);
        g.setFont (displayFont (11.5f, false, 0.0f));
        g.drawText (editorformat::sharePercent (share), Rect (x + 24.0f, 361.0f, 26.0f, 12.0f),
                    Justification::centredLeft, false);

        g.setColour (rule);
        g.fillRect (Rect (x, 377.0f, 40.0f, 5.0f));
        g.setColour (display.handoffActive ? lookAndFeel.getAccent() : inkSoft);
        g.fillRect (Rect (x, 377.0f, juce::jmax (0.0f, 40.0f * juce::jlimit (0.0f, 1.0f, share)), 5.0f));
    }
}
