#pragma once

#include "ui/kit/ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velui
{

// A row of adjoining "accent" buttons, one per choice of a choice parameter. A click writes that choice's index
// as one complete gesture; the lit button always follows the parameter (host automation included).
// The parameter must exist; an unknown id gives an empty row.
class ChoiceSegment : public juce::Component
{
public:
    // An empty `texts` list takes the parameter's own choice names (what the editor always does).
    ChoiceSegment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                   const juce::StringArray& texts = {});

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton& getButton (int index) noexcept { return *buttons.getUnchecked (index); }

    // Widths proportional to 8.2 x characters + 22 px; each button but the last overlaps its neighbour by 1 px.
    // Returns (x, width) per button for a row `width` px wide.
    static std::vector<juce::Range<int>> layoutButtons (const juce::StringArray& texts, int width);

    void resized() override;

private:
    void showChoice (float value);

    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<ParameterFollower> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceSegment)
};

} // namespace velui
