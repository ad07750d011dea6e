// The three stage cards with their arrows, and the Auto-Handoff share bars.
#include "ui/editor/EditorFormat.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/VelmoraCorvaneEditor.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextRecorder.h"

using namespace velui;
using juce::Justification;
using Rect = juce::Rectangle<float>;

namespace
{
// A card's figure and its bar, in the stage cards' panel from the card's left edge.
Rect stageCardFigure (float x, float cardWidth)
{
    return { x + 10.0f, 38.0f, cardWidth - 20.0f, 30.0f };
}
Rect stageCardBar (float x, float cardWidth)
{
    return { x + 10.0f, 84.0f, cardWidth - 20.0f, 9.0f };
}

// The Auto-Handoff shares' left edge: under the stage cards, clear of the meter panel.
float handoffSharesX (int width, bool detail)
{
    return (float) juce::jmin (660, editorlayout::meterPanelX (width, detail) - 162);
}
} // namespace

void VelmoraCorvaneEditor::addStageCardMovingAreas (juce::RectangleList<float>& areas) const
{
    using namespace editorlayout;
    const auto a = (float) stageCardWidth (detailView);
    const auto origin = stageCards.getPosition().toFloat();
    for (int i = 0; i < 3; ++i)
    {
        const auto x = (float) (stageCardX (i, detailView) - stageCardX (0, detailView));
        areas.add (stageCardFigure (x, a) + origin);
        areas.add (stageCardBar (x, a) + origin);
    }
    // The shares' figures and bars under their labels.
    areas.add (Rect (handoffSharesX (layoutWidth(), detailView), 367.0f, 150.0f, 19.0f));
}

void VelmoraCorvaneEditor::paintStageCards (juce::Graphics& g)
{
    using namespace editorlayout;
    const auto a = (float) stageCardWidth (detailView);
    const auto accent = lookAndFeel.getAccent();

    struct Card
    {
        const char* number;
        const char* title;
        float value; // the magnitude the bar shows
        juce::String text;
        const char* subtitle;
        bool on;
    };

    const Card cards[] = {
        { "1", "DYNAMIC EQ", std::abs (display.deqGainDb), editorformat::signedStageGain (display.deqGainDb),
          "boost / cut", toggle ("deqOn").getToggleState() },
        { "2", "COMPRESSOR", display.compGrDb, editorformat::stageCardValue (display.compGrDb), "gain reduction",
          toggle ("compOn").getToggleState() },
        { "3", "LIMITER", display.limGrDb, editorformat::stageCardValue (display.limGrDb), "gain reduction",
          toggle ("limOn").getToggleState() },
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto& card = cards[i];
        const auto x = (float) (stageCardX (i, detailView) - stageCardX (0, detailView));
        const auto y = 0.0f;
        const Rect disc (x + 10.0f, (float) (stageHeaderY - stageCardY), (float) stageHeaderHeight,
                         (float) stageHeaderHeight);

        g.setColour (ink);
        drawFrame (g, Rect (x, y, a, (float) stageCardHeight), 1.4f);

        g.setColour (card.on ? accent : rule);
        fillEllipseWithin (g, disc);
        g.setColour (card.on ? paper : inkSoft);
        drawText (g, card.number, displayFont (12.0f, true, 0.0f), disc, Justification::centred);

        // The title on the disc's centre line, between the disc and the ON switch.
        g.setColour (ink);
        drawText (g, card.title, textFont (11.5f, false, 0.12f),
                  Rect (x + 38.0f, disc.getCentreY() - 7.0f, a - 92.0f, 14.0f), Justification::centredLeft);

        drawText (g, card.text, displayFont (26.0f, true, 0.0f), stageCardFigure (x, a), Justification::centredLeft);

        g.setColour (inkSoft);
        drawText (g, card.subtitle, textFont (10.5f, false, 0.12f), Rect (x + 10.0f, y + 66.0f, a - 20.0f, 15.0f),
                  Justification::centredLeft);

        const auto bar = stageCardBar (x, a);
        // On the editor's paper.
        g.setColour (ink);
        drawFrame (g, bar, 1.0f);

        const auto f = juce::jlimit (0.0f, 1.0f, card.value / 12.0f);
        g.setColour (card.on ? accent : rule);
        g.fillRect (Rect (x + 11.4f, y + 85.4f, juce::jmax (0.0f, (a - 22.8f) * f), 6.2f));

        if (i < 2)
        {
            // Clear of both frames: the tip stops 2 px short of the next card.
            const auto s = x + a + 2.0f;
            const auto e = x + a + (float) stageCardGap - 2.0f;
            g.setColour (ink);
            // Level with the cards' middle.
            const auto arrowY = y + 52.0f;
            drawStraightLine (g, s, arrowY, e - 4.0f, arrowY, 1.4f);
            juce::Path tip;
            tip.addTriangle (e - 4.0f, arrowY - 3.5f, e - 4.0f, arrowY + 3.5f, e, arrowY);
            fillPathWithin (g, tip);
        }
    }
}

void VelmoraCorvaneEditor::paintHandoffShares (juce::Graphics& g)
{
    const auto x0 = handoffSharesX (layoutWidth(), detailView);
    const char* const labels[] = { "EQ", "COMP", "LIM" };

    // Each column stacks its label, its percentage and its bar, so the row stays clear of the meter panel.
    for (int c = 0; c < 3; ++c)
    {
        const auto x = x0 + 50.0f * (float) c;
        const auto share = display.handoffShares()[(size_t) c];

        g.setColour (inkSoft);
        drawText (g, labels[c], textFont (10.0f, false, 0.12f), Rect (x, 355.0f, 44.0f, 12.0f),
                  Justification::centredLeft);

        g.setColour (ink);
        drawText (g, editorformat::sharePercent (share), displayFont (11.5f, false, 0.0f),
                  Rect (x, 367.0f, 44.0f, 12.0f), Justification::centredLeft);

        g.setColour (rule);
        g.fillRect (Rect (x, 381.0f, 40.0f, 5.0f));
        g.setColour (display.handoffActive ? lookAndFeel.getAccent() : inkSoft);
        g.fillRect (Rect (x, 381.0f, juce::jmax (0.0f, 40.0f * juce::jlimit (0.0f, 1.0f, share)), 5.0f));
    }
}
