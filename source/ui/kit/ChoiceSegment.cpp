/*
 * Builds a row of buttons from the choice names, writes a clicked button's index to the parameter
 * and lights the button that matches the value coming back. The click itself lights nothing:
 * showChoice does, whether the change came from this row or from the host. The layout depends on
 * the button texts and the row's width alone.
 */
#include "ui/kit/ChoiceSegment.h"

namespace velui
{

ChoiceSegment::ChoiceSegment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                              const juce::StringArray& texts)
{
    getProperties().set ("parameterId", parameterId); // the editor keys the control's guide row by it
    auto* parameter = tree.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    auto names = texts;

    if (names.isEmpty())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            names = choice->choices;

    const auto name = parameter->getName (80);

    for (int i = 0; i < names.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (names[i]));
        button->getProperties().set ("velRole", "accent");
        button->setClickingTogglesState (false);
        button->setTooltip (name + "  |  " + names[i]);
        button->onClick = [this, i]
        {
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture ((float) i);
        };
        addAndMakeVisible (button);
    }

    // Made after the buttons, because the initial update on the next line has to find them to
    // light one.
    attachment = std::make_unique<ParameterFollower> (*parameter, [this] (float value) { showChoice (value); });
    attachment->sendInitialUpdate();
}

void ChoiceSegment::showChoice (float value)
{
    const int selected = juce::roundToInt (value);

    for (int i = 0; i < buttons.size(); ++i)
        buttons.getUnchecked (i)->setToggleState (i == selected, juce::dontSendNotification);
}

std::vector<juce::Range<int>> ChoiceSegment::layoutButtons (const juce::StringArray& texts, int width)
{
    std::vector<float> weights;
    float sum = 0.0f;

    for (const auto& text : texts)
    {
        weights.push_back (8.2f * (float) text.length() + 22.0f);
        sum += weights.back();
    }

    // Scales the weights to fill the row. For "A" and "AB" they are 30.2 and 38.4; at 100 px k is
    // about 1.458, the shared edge falls at 44, and the spans are (0, 45) and (44, 56).
    const float k = sum > 0.0f ? (float) width / sum : 1.0f;
    std::vector<juce::Range<int>> result;
    float t = 0.0f;

    for (size_t j = 0; j < weights.size(); ++j)
    {
        // Rounding the running edge rather than each width keeps rounding errors from adding up,
        // so the last button ends at the row's width.
        const int x = juce::roundToInt (t);
        t += weights[j] * k;
        const int next = juce::roundToInt (t);
        const int overlap = j + 1 < weights.size() ? 1 : 0;
        result.push_back (juce::Range<int>::withStartAndLength (x, next - x + overlap));
    }

    return result;
}

void ChoiceSegment::resized()
{
    juce::StringArray texts;

    for (auto* button : buttons)
        texts.add (button->getButtonText());

    const auto spans = layoutButtons (texts, getWidth());

    for (int i = 0; i < buttons.size(); ++i)
        buttons.getUnchecked (i)->setBounds (spans[(size_t) i].getStart(), 0, spans[(size_t) i].getLength(),
                                             getHeight());
}

} // namespace velui
