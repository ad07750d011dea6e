/*
 * Puts a rotary slider, bound to a parameter when the id is known, together with a caption that
 * the component paints itself. The metrics chosen by the compact flag decide the arrangement:
 * resized() places the slider and its value box, and getCaptionArea() works out the matching
 * caption area from the same numbers, so the two have to change together.
 */
#include "ui/kit/Knob.h"

#include "ui/kit/LookAndFeel.h"

namespace velui
{

Knob::Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption,
            bool isCompact)
    : label (caption), compact (isCompact)
{
    getProperties().set ("parameterId", parameterId); // the editor keys the control's guide row by it
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 96, 20);
    slider.setTextBoxIsEditable (true);
    // The sweep covers 270 degrees, clockwise from lower left over the top to lower right.
    slider.setRotaryParameters (rotaryStartAngle, rotaryEndAngle, true);
    slider.setMouseDragSensitivity (Slider::normalDragPixels);
    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    slider.setScrollWheelEnabled (true);
    addAndMakeVisible (slider);

    if (auto* parameter = tree.getParameter (parameterId))
    {
        attachment = std::make_unique<SliderFollower> (*parameter, slider, tree.undoManager);

        const auto& range = parameter->getNormalisableRange();
        // The parameter reports its default normalised to 0..1, while the slider works in plain
        // values, hence the conversion.
        slider.setDoubleClickReturnValue (true, (double) range.convertFrom0to1 (parameter->getDefaultValue()));
        slider.setTooltip (parameter->getName (64)
                           + "  |  Shift+drag: fine   Click value: type   Double-click: default");
    }
}

void Knob::resized()
{
    const auto& m = getMetrics();
    const int w = getWidth();
    const int h = getHeight();

    if (m.textColumnWidth > 0)
    {
        // The value box sits centred on the face's middle; the caption hangs under it.
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, juce::jmin (w, m.textColumnWidth), m.textBoxHeight);
        slider.setTextBoxIsEditable (true);
        slider.setBounds (0, 0, w, h);
        return;
    }

    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, m.textBoxHeight);
    slider.setTextBoxIsEditable (true);

    // The normal metrics keep 19 px free for an 18 px caption, leaving 1 px between slider and
    // caption.
    const int reserve = juce::jmin (h, m.captionReserve);
    slider.setBounds (0, 0, w, h - reserve);
}

juce::Rectangle<float> Knob::getCaptionArea() const
{
    const auto& m = getMetrics();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (m.textColumnWidth > 0)
    {
        const auto column = juce::jmin (w, (float) m.textColumnWidth);
        // The caption starts at the lower edge of the centred value box: at a height of 60 with an
        // 18 px box, top is 39 and the 14 px strip ends at 53.
        const auto top = juce::jmin (h, (h + (float) m.textBoxHeight) * 0.5f);
        return { w - column, top, column, juce::jmin (h - top, (float) m.captionStrip) };
    }

    const auto strip = juce::jmin (h, (float) m.captionStrip);
    return { 0.0f, h - strip, w, strip };
}

void Knob::paint (juce::Graphics& g)
{
    drawLabel (g, label, getCaptionArea(), juce::Justification::centred, inkSoft, getMetrics().captionFontHeight);
}

} // namespace velui
