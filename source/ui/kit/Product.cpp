/*
 * Builds the brand panel's data, including a logo drawer that runs only when called.
 */
#include "ui/kit/Product.h"

#include "ui/kit/Palette.h"

namespace velui
{

Product corvaneProduct()
{
    Product product;
    product.background = sage;
    product.foreground = paper;
    product.title = "Corvane";
    product.category = juce::String::fromUTF8 (u8"Dynamics \u00b7 3-Stage");
    product.logo = [] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        const auto x = area.getX();
        // Only this offset scales with the height; the bars keep fixed 22 px steps. An area 60
        // wide and 100 high at y 0 gets bars at 30, 52 and 74, with widths 60, 37.2 and 20.4.
        const auto y = area.getY() + 0.3f * area.getHeight();
        const auto w = area.getWidth();

        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (x, y, w, 3.0f));
        g.fillRect (juce::Rectangle<float> (x, y + 22.0f, 0.62f * w, 3.0f));
        g.fillRect (juce::Rectangle<float> (x, y + 44.0f, 0.34f * w, 3.0f));
    };
    return product;
}

} // namespace velui
