#include "ui/kit/HintBar.h"

#include "ui/kit/LookAndFeel.h"

namespace velui
{

const char* const HintBar::offMessageEn = "Control guide is off. Press GUIDE ON to show descriptions.";
const char* const HintBar::offMessageJa = u8"説明はオフです。[GUIDE ON] で表示します。";

namespace
{
    void setTextIfChanged (juce::Button& button, const juce::String& text)
    {
        if (button.getButtonText() != text)
        {
            button.setButtonText (text);
            button.repaint();
        }
    }
}

HintBar::HintBar()
{
    languageButton.setTooltip ("English / Japanese");
    languageButton.getProperties().set ("velRole", "ink");
    guideButton.getProperties().set ("velRole", "ink");

    languageButton.onClick = [this]
    {
        japanese = ! japanese;
        setTextIfChanged (languageButton, japanese ? "JP" : "EN");
        repaint();

        if (onChange != nullptr)
            onChange();
    };

    guideButton.onClick = [this]
    {
        guideOn = ! guideOn;
        setTextIfChanged (guideButton, guideOn ? "GUIDE ON" : "GUIDE OFF");
        repaint();

        if (onChange != nullptr)
            onChange();
    };

    addAndMakeVisible (languageButton);
    addAndMakeVisible (guideButton);
}

void HintBar::setText (const juce::String& english, const juce::String& japaneseTextToShow)
{
    englishText = english;
    japaneseText = japaneseTextToShow;
    repaint();
}

juce::String HintBar::getShownText() const
{
    if (guideOn)
        return japanese ? japaneseText : englishText;

    return japanese ? juce::String::fromUTF8 (offMessageJa) : juce::String (offMessageEn);
}

void HintBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    int a = juce::jmax (0, w - 16);
    const int gw = juce::jmin (a, 96);
    a -= gw;
    const int bh = juce::jmax (0, h - 8);
    guideButton.setBounds (a + 8, 4, gw, bh);

    a -= juce::jmin (a, 6);
    const int lw = juce::jmin (a, 48);
    languageButton.setBounds (a - lw + 8, 4, lw, bh);
}

void HintBar::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (ink.withAlpha ((juce::uint8) 0x0F));
    g.fillRect (0, 0, w, h);

    g.setColour (accentFor (*this));
    g.fillRect (0, 0, 3, h);

    g.setColour (guideOn ? ink : inkSoft);
    g.setFont (textFont (12.0f, false, 0.0f));
    // The 176 px at the right stay clear for the two buttons.
    g.drawText (getShownText(), juce::Rectangle<int> (14, 0, juce::jmax (0, juce::jmax (0, w - 14) - 176), h),
                juce::Justification::centredLeft, true);
}

} // namespace velui
