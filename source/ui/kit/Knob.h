#pragma once

#include "ui/kit/Slider.h"
#include "ui/kit/SliderFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velui
{

// A rotary knob bound to one continuous parameter: the knob face, its value text below (the parameter's own
// text, unit included; click it to type) and a caption under that. A compact knob puts value and caption in a
// column right of the face, so a short row still gets a face that can be read and grabbed. Double-click or
// Alt-click returns to the parameter's default. An unknown parameter id gives a knob that moves but changes nothing.
class Knob : public juce::Component
{
public:
    struct Metrics
    {
        int textBoxHeight;  // value text under the face
        int captionReserve; // height kept free under the slider
        int captionStrip;   // caption strip drawn at the bottom
        float captionFontHeight;
        int textColumnWidth; // value and caption beside the face; 0 puts them below it
    };

    static constexpr Metrics compactMetrics{ 18, 0, 14, 10.0f, 72 };
    static constexpr Metrics normalMetrics{ 21, 19, 18, 11.5f, 0 };

    static constexpr float rotaryStartAngle = 1.25f * juce::MathConstants<float>::pi;
    static constexpr float rotaryEndAngle = 2.75f * juce::MathConstants<float>::pi;

    Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption,
          bool isCompact);

    const Metrics& getMetrics() const noexcept { return compact ? compactMetrics : normalMetrics; }
    const juce::String& getLabel() const noexcept { return label; }
    bool isCompact() const noexcept { return compact; }
    bool isAttached() const noexcept { return attachment != nullptr; }

    // The inner slider does all the interaction (and carries the tooltip).
    Slider& getSlider() noexcept { return slider; }

    // Where the caption is drawn, in the knob's own coordinates.
    juce::Rectangle<float> getCaptionArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String label;
    bool compact;
    Slider slider;
    std::unique_ptr<SliderFollower> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace velui
