#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velui
{

// The bar under the top bar that shows one control-guide text, in English or Japanese, with its EN / JP and
// GUIDE ON / OFF buttons at the right. Each button's text names the state in effect. Language and switch
// are not saved: every new bar starts in English with the guide on.
class HintBar : public juce::Component
{
public:
    static const char* const offMessageEn;
    static const char* const offMessageJa; // UTF-8

    HintBar();

    std::function<void()> onChange; // after either button changed the bar's state

    juce::TextButton languageButton{ "EN" };
    juce::TextButton guideButton{ "GUIDE ON" };

    // Stores both texts and repaints; switching language or guide only changes which one is shown.
    void setText (const juce::String& english, const juce::String& japaneseText);

    bool isJapanese() const noexcept { return japanese; }
    bool isGuideOn() const noexcept { return guideOn; }

    // What the buttons do, without onChange (the caller repaints what it shows).
    void setJapanese (bool shouldBeJapanese);
    void setGuideOn (bool shouldBeOn);

    // What the bar shows now: the chosen language's text, or the off message while the guide is off.
    juce::String getShownText() const;

    // The lines `text` takes at `font` in `width` px: English breaks at spaces, Japanese between any two
    // characters but never before closing punctuation or after an opening bracket. A word wider than a line
    // keeps a line of its own.
    static juce::StringArray wrapLines (const juce::String& text, const juce::Font& font, float width);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String englishText, japaneseText;
    bool japanese = false;
    bool guideOn = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};

} // namespace velui
