/*
 * Lays out a one-row button bar and paints its status text. Each side component handed in triggers
 * a new layout, and resized() leaves the unclaimed middle in statusArea. Painting reads that area
 * together with the stored text and emphasis flag, so a status change needs a repaint but no new
 * layout.
 */
#include "ui/kit/TopBar.h"

#include "ui/kit/LookAndFeel.h"
#include "ui/kit/TextRecorder.h"

namespace velui
{

TopBar::TopBar()
{
    for (auto* slotButton : { &aButton, &bButton })
    {
        slotButton->getProperties().set ("velRole", "ink");
        slotButton->setClickingTogglesState (false); // the owner lights the active slot
        addAndMakeVisible (slotButton);
    }

    aButton.setTooltip ("Recall the A setting");
    bButton.setTooltip ("Recall the B setting");
    copyButton.setTooltip ("Copy the selected setting to the other slot");
    detailButton.setTooltip ("Show or hide the detailed controls");

    addAndMakeVisible (copyButton);
    addAndMakeVisible (detailButton);
}

void TopBar::setLeading (juce::Component& component)
{
    // Kept as a plain pointer that later layouts dereference, so the component must outlive them.
    leading = &component;
    addAndMakeVisible (component);
    // Adding a child leaves the bar's own bounds unchanged, so the layout has to be run by hand.
    resized();
}

void TopBar::setTrailing (juce::Component& component)
{
    trailing = &component;
    addAndMakeVisible (component);
    resized();
}

void TopBar::setSizeControl (juce::Component& component)
{
    sizeControl = &component;
    addAndMakeVisible (component);
    resized();
}

void TopBar::setStatus (const juce::String& text, bool emphasised)
{
    statusText = text;
    statusEmphasised = emphasised;
}

void TopBar::setActiveSlot (int slot)
{
    // A slot other than 0 or 1 leaves both buttons unlit.
    aButton.setToggleState (slot == 0, juce::dontSendNotification);
    bButton.setToggleState (slot == 1, juce::dontSendNotification);
}

// r, then c, then f hold the width not yet handed out, and each item takes the smaller of that and
// its full size. DETAIL claims its share before the size control but is pinned to the right edge.
void TopBar::resized()
{
    // Every width is clamped at 0: a narrow bar gives up the status area first, then the size control, COPY,
    // DETAIL, the trailing slot, B, A and the gaps.
    const int w = getWidth();
    const int h = getHeight();
    int x0 = 0;
    int r = w;

    if (leading != nullptr)
    {
        const int lw = juce::jmin (w, 230);
        leading->setBounds (0, 0, lw, h);
        x0 = lw;
        r = w - lw;
    }

    const int g1 = juce::jmin (r, 10);
    const int aw = juce::jmin (r - g1, 34);
    aButton.setBounds (x0 + g1, 0, aw, h);

    int c = r - g1 - aw;
    const int bw = juce::jmin (c, 34);
    bButton.setBounds (x0 + g1 + aw - 1, 0, bw, h); // shares one frame line with A

    const int g2 = juce::jmin (c - bw, 6);
    c = c - bw - g2;
    int d = x0 + g1 + aw + bw + g2;

    const int cw = juce::jmin (c, 58);
    copyButton.setBounds (d, 0, cw, h);

    const int dw = juce::jmin (c - cw, 92);
    detailButton.setBounds (w - dw, 0, dw, h);

    d += cw;
    int f = c - cw - dw;

    if (sizeControl != nullptr)
    {
        const int gap = juce::jmin (f, 6);
        const int sw = juce::jmin (f - gap, 80);
        sizeControl->setBounds (d + gap, 0, sw, h);
        d += gap + sw;
        f -= gap + sw;
    }
    // Shrinking f without moving d keeps these 8 pixels free at the right, just before DETAIL.
    f -= juce::jmin (f, 8);

    if (trailing != nullptr)
    {
        const int tw = juce::jmin (f, 86);
        trailing->setBounds (d + f - tw, 0, tw, h);
        f -= tw;
    }

    // With all side components and a width of 1000, d is 458 and f is 442 before the trailing slot
    // takes 86 at x 814. That leaves 356, so the status area starts at 470 and is 332 wide, 12
    // pixels clear on both sides.
    statusArea = { d + 12, 0, juce::jmax (0, f - 24), juce::jmax (0, h) };
}

juce::Font TopBar::statusFont() const
{
    // The emphasis flag feeds into the font, so measuring and drawing both fetch it here to keep
    // the badge matched to its text.
    return textFont (11.5f, statusEmphasised, 0.1f);
}

juce::Rectangle<float> TopBar::getBadgeArea() const
{
    if (statusText.isEmpty() || ! statusEmphasised)
        return {};

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (statusFont(), statusText, 0.0f, 0.0f);
    const auto tw = glyphs.getBoundingBox (0, -1, true).getWidth();
    const auto area = statusArea.toFloat();
    // Text 60 wide gives a badge 80 wide, 10 pixels of padding per side, ending at the status
    // area's right edge.
    return { area.getRight() - (tw + 20.0f), area.getY(), tw + 20.0f, area.getHeight() };
}

void TopBar::paint (juce::Graphics& g)
{
    if (statusText.isEmpty())
        return;

    auto* velLookAndFeel = dynamic_cast<LookAndFeel*> (&getLookAndFeel());

    if (statusEmphasised && velLookAndFeel != nullptr)
    {
        const auto badge = getBadgeArea();
        g.setColour (velLookAndFeel->getAccent());
        g.fillRect (badge);
        g.setColour (velLookAndFeel->getOnAccent());
        drawText (g, statusText, statusFont(), badge, juce::Justification::centred);
        return;
    }

    // Plain status, and emphasised status under a foreign look-and-feel (ink, no badge).
    g.setColour (statusEmphasised ? ink : inkSoft);
    drawText (g, statusText, statusFont(), statusArea.toFloat(), juce::Justification::centredRight);
}

} // namespace velui
