/*
 * Paints a product's brand strip from top to bottom: brand name, tagline, title, category, logo
 * and origin line, with a vertical rule and rotated lettering along the right edge. paint() works
 * out positions from the panel's size and the `compact` flag, so whoever changes that flag has to
 * repaint the panel.
 */
#include "ui/kit/BrandPanel.h"

#include "ui/kit/LookAndFeel.h"
#include "ui/kit/TextRecorder.h"

namespace velui
{

const char* const BrandPanel::tagline = "AUDIO TOOLMAKERS";
const char* const BrandPanel::originLine = "ENGINEERED IN-HOUSE";
const char* const BrandPanel::verticalMark = "VELMORA PLUGINS";

BrandPanel::BrandPanel (Product productToShow) : product (std::move (productToShow))
{
    // It paints its whole area, so nothing beneath it is drawn and its cached image is copied, not blended.
    setOpaque (true);
}

void BrandPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto fg = product.foreground;
    const auto left = juce::Justification::centredLeft;

    const auto text = [&] (const juce::String& s, const juce::Font& font, juce::Rectangle<float> area)
    { drawText (g, s, font, area, left); };

    g.fillAll (product.background);

    g.setColour (fg.withAlpha ((juce::uint8) 0xD9));
    g.fillRect (juce::Rectangle<float> (w - 30.0f, 20.0f, 1.4f, h - 40.0f));

    g.setColour (fg);
    {
        juce::Graphics::ScopedSaveState state (g);
        // After the quarter turn, text runs down the panel: the local point (100, 0) lands at (w -
        // 9, 122). The saved state undoes the turn at the end of the block.
        g.addTransform (
            juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (w - 9.0f, 22.0f));
        // Drawn along the rule, outside the frame a recorder measures in.
        g.setFont (textFont (10.5f, false, 0.28f));
        g.drawText (verticalMark, juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 13.0f), left, false);
    }

    // Starting at x = 22, this width ends at w - 40, 10 units short of the rule.
    const auto g62 = w - 62.0f;
    text ("VELMORA", displayFont (compact ? 25.0f : 29.0f, true, 0.06f),
          { 22.0f, compact ? 20.0f : 26.0f, w - 52.0f, 34.0f });
    text (tagline, textFont (10.5f, false, 0.26f), { 22.0f, compact ? 52.0f : 62.0f, g62, 12.0f });
    g.fillRect (juce::Rectangle<float> (22.0f, compact ? 74.0f : 86.0f, g62, 1.5f));

    const auto c = compact ? 27.0f : 34.0f;
    const auto y0 = compact ? 92.0f : 112.0f;
    const auto titleFont = textFont (c, true, 0.0f);
    text (product.title, titleFont, { 22.0f, y0, w - 42.0f, 1.2f * c });
    float lines = 1.0f;

    if (product.subtitle.isNotEmpty())
    {
        text (product.subtitle, titleFont, { 22.0f, y0 + 1.12f * c, w - 42.0f, 1.2f * c });
        lines = 2.0f;
    }

    // Moves down with the number of title lines: at full size y is about 160 for one line and 198
    // for two.
    text (product.category, textFont (10.5f, false, 0.12f),
          { 22.0f, y0 + 1.12f * c * lines + 10.0f, w - 52.0f, 14.0f });

    // At a height of 360 the logo would start at 210, where a two-line title's category still
    // reaches to 212.
    if (product.logo != nullptr && h > 360.0f)
        product.logo (g, { 22.0f, h - 150.0f, 80.0f, 80.0f }, fg);

    // Set again because the logo callback draws with the same Graphics and may have changed the
    // colour.
    g.setColour (fg);
    text (originLine, textFont (10.5f, false, 0.16f), { 22.0f, h - 35.0f, w - 52.0f, 15.0f });
}

} // namespace velui
