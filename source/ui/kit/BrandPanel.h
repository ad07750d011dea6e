#pragma once

#include "ui/kit/Product.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velui
{

// The tall coloured strip at the editor's left edge: maker wordmark, product title, category and logo.
class BrandPanel : public juce::Component
{
public:
    static const char* const tagline;      // the line under the wordmark
    static const char* const originLine;   // the line at the bottom
    static const char* const verticalMark; // runs down the right edge

    explicit BrandPanel (Product productToShow);

    // Set by the owner (the opposite of the editor's detail view); the owner repaints the panel.
    bool compact = false;

    const Product& getProduct() const noexcept { return product; }

    void paint (juce::Graphics&) override;

private:
    Product product;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandPanel)
};

} // namespace velui
