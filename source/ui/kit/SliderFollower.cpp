/*
 * Ties a slider to a parameter in both directions. Parameter changes arrive through the follower
 * and show(), which moves the slider; user changes arrive through the slider's listener calls and
 * go to the follower as parts of a gesture. The showing flag separates the two, so a value coming
 * from the parameter isn't sent back as an edit.
 */
#include "ui/kit/SliderFollower.h"

namespace velui
{
namespace
{
// The parameter's range for the slider, in doubles, with the parameter's own conversions: the slider may narrow
// its start and end, and the conversions follow.
juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& parameter)
{
    // The parameter's range over the slider's start and end.
    using Range = juce::NormalisableRange<float>;
    // Takes the range by value, so setting the bounds leaves the captured original as it was.
    const auto over = [] (Range range, double start, double end)
    {
        range.start = (float) start;
        range.end = (float) end;
        return range;
    };
    const auto range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> sliderRange (
        (double) range.start, (double) range.end,
        [range, over] (double start, double end, double normalised)
        { return (double) over (range, start, end).convertFrom0to1 ((float) normalised); },
        [range, over] (double start, double end, double plain)
        { return (double) over (range, start, end).convertTo0to1 ((float) plain); },
        [range, over] (double start, double end, double plain)
        { return (double) over (range, start, end).snapToLegalValue ((float) plain); });
    // The functions above already do the mapping and snapping, so these fields don't change it;
    // they are there for code that reads them.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    return sliderRange;
}
} // namespace

SliderFollower::SliderFollower (juce::RangedAudioParameter& parameter, juce::Slider& sliderToUse,
                                juce::UndoManager* undoManager)
    : slider (sliderToUse), follower (
                                parameter, [this] (float value) { show (value); }, undoManager)
{
    // Both text functions hold the parameter by reference and stay on the slider after this object
    // is destroyed, so the parameter must outlive their last use.
    slider.valueFromTextFunction = [&parameter] (const juce::String& text)
    { return (double) parameter.convertFrom0to1 (parameter.getValueForText (text)); };
    slider.textFromValueFunction = [&parameter] (double value)
    { return parameter.getText (parameter.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    slider.setNormalisableRange (sliderRangeOf (parameter));
    // The range is set first, or the value would be limited to the old one. The listener is added
    // last, so this setup isn't taken for a user edit.
    follower.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SliderFollower::~SliderFollower()
{
    slider.removeListener (this);
}

void SliderFollower::show (float plainValue)
{
    // The notification must be synchronous: sliderValueChanged() then runs while the flag is still
    // true. A later one would find it reset and write the value back.
    const juce::ScopedValueSetter<bool> moving (showing, true);
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void SliderFollower::sliderValueChanged (juce::Slider*)
{
    if (! showing && ! juce::ModifierKeys::currentModifiers.isRightButtonDown())
        follower.setValueAsPartOfGesture ((float) slider.getValue());
}

void SliderFollower::sliderDragStarted (juce::Slider*)
{
    follower.beginGesture();
}

void SliderFollower::sliderDragEnded (juce::Slider*)
{
    follower.endGesture();
}

} // namespace velui
