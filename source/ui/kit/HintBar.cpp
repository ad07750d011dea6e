/*
 * Holds a hint in two languages and paints the one that the language and guide switches select,
 * wrapped to the room left of the buttons. The setters change state and repaint; the click
 * handlers call them and then onChange, so an owner that calls a setter directly gets no callback.
 * Wrapping first collects the allowed break positions, then fills lines greedily.
 */
#include "ui/kit/HintBar.h"

#include "ui/kit/LookAndFeel.h"
#include "ui/kit/TextRecorder.h"

namespace velui
{

const char* const HintBar::offMessageEn = "Control guide is off. Press GUIDE ON to show descriptions.";
const char* const HintBar::offMessageJa = u8"説明はオフです。[GUIDE ON] で表示します。";

namespace
{
bool isWide (juce::juce_wchar c)
{
    // Covers kana, CJK ideographs and full-width forms, which are written without spaces and may
    // break between characters.
    return (c >= 0x2e80 && c < 0xa000) || (c >= 0xff00 && c < 0xffef);
}

bool mayBreakBetween (juce::juce_wchar before, juce::juce_wchar after)
{
    // The closing marks, small kana and opening brackets of the guide texts (no others are in the fonts).
    static const juce::String noLineStart = juce::String::fromUTF8 (u8"、。）：・ーっュョッァィェォ)]},.:;!?%");
    static const juce::String noLineEnd = juce::String::fromUTF8 (u8"（([{");

    // Tested before the whitespace rule below, so a run of spaces allows a break only after its
    // last space, and the spaces stay at the end of the line, where slice() trims them.
    if (juce::CharacterFunctions::isWhitespace (after) || noLineStart.containsChar (after))
        return false;
    if (juce::CharacterFunctions::isWhitespace (before))
        return true;
    // One wide neighbour is enough, so a Latin word inside Japanese text can start or end a line.
    return (isWide (before) || isWide (after)) && ! noLineEnd.containsChar (before);
}

void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
}
} // namespace

HintBar::HintBar()
{
    languageButton.setTooltip ("English / Japanese");
    languageButton.getProperties().set ("velRole", "ink");
    guideButton.getProperties().set ("velRole", "ink");

    languageButton.onClick = [this]
    {
        setJapanese (! japanese);

        if (onChange != nullptr)
            onChange();
    };

    guideButton.onClick = [this]
    {
        setGuideOn (! guideOn);

        if (onChange != nullptr)
            onChange();
    };

    addAndMakeVisible (languageButton);
    addAndMakeVisible (guideButton);
}

void HintBar::setJapanese (bool shouldBeJapanese)
{
    japanese = shouldBeJapanese;
    setTextIfChanged (languageButton, japanese ? "JP" : "EN");
    repaint();
}

void HintBar::setGuideOn (bool shouldBeOn)
{
    guideOn = shouldBeOn;
    setTextIfChanged (guideButton, guideOn ? "GUIDE ON" : "GUIDE OFF");
    repaint();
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

juce::StringArray HintBar::wrapLines (const juce::String& text, const juce::Font& font, float width)
{
    juce::Array<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.add (p.getAndAdvance());

    std::vector<int> breaks;
    for (int i = 1; i < chars.size(); ++i)
        if (mayBreakBetween (chars[i - 1], chars[i]))
            breaks.push_back (i);
    // The end of the text counts as a break, so the loop below finds an end for the last line too.
    breaks.push_back (chars.size());

    const auto slice = [&] (int from, int to)
    {
        juce::String s;
        for (int i = from; i < to; ++i)
            s += juce::String::charToString (chars[i]);
        return s.trimEnd();
    };

    juce::StringArray lines;
    int start = 0;

    while (start < chars.size())
    {
        int end = -1;
        for (const auto b : breaks)
        {
            if (b <= start)
                continue;
            // The first break after start is accepted unmeasured, which lets an overlong word
            // through and makes sure the loop advances. For "Hold Shift" the breaks are 5 and 10;
            // if only "Hold" fits, the lines are "Hold" and "Shift".
            if (end >= 0 && font.getStringWidthFloat (slice (start, b)) > width)
                break;
            end = b;
        }

        lines.add (slice (start, end));
        start = end;
        while (start < chars.size() && juce::CharacterFunctions::isWhitespace (chars[start]))
            ++start;
    }

    return lines;
}

void HintBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // Lays the buttons out from the right, shrinking them to what is left. At 400 px the guide
    // button spans 296 to 392 and the language button 242 to 290.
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
    // The 176 px at the right stay clear for the two buttons; a long text takes a second line.
    const auto font = textFont (12.0f, false, 0.0f);
    const auto width = (float) juce::jmax (0, juce::jmax (0, w - 14) - 176);
    const auto lines = wrapLines (getShownText(), font, width);
    // One line is centred in the full height; several lines are stacked 14 px apart and centred as
    // a block, so two lines in 34 px start at y = 3.
    const auto pitch = lines.size() > 1 ? 14.0f : (float) h;
    auto y = ((float) h - pitch * (float) lines.size()) * 0.5f;

    for (const auto& line : lines)
    {
        drawText (g, line, font, { 14.0f, y, width, pitch }, juce::Justification::centredLeft);
        y += pitch;
    }
}

} // namespace velui
