/*
 * Turns the parameter table into JUCE parameters, one per row and in row order. The kind of a row
 * picks the parameter class, and the row also supplies the choices, range, default and text
 * functions. An id or the order of rows therefore changes only in the table.
 */
#include "plugin/ParameterLayout.h"

#include "plugin/FactoryPresets.h"

#include <cmath>

namespace
{
constexpr int kVersionHint = 1;

using Row = parameterTable::Row;

// A row without its own list is taken to be "preset". Its names fill indices 0..11, so "Custom"
// gets index 12, the last of the row's kNumPresetChoices.
juce::StringArray choicesOf (const Row& row)
{
    juce::StringArray names;
    if (row.choices != nullptr)
    {
        for (int i = 0; i < row.numChoices; ++i)
            names.add (row.choices[i]);
        return names;
    }

    // "preset": the factory presets by name, then "Custom", so the two can never disagree.
    for (int i = 0; i < kNumFactoryPresets; ++i)
        names.add (factoryPresetName (i));
    names.add ("Custom");
    return names;
}

juce::NormalisableRange<float> rangeOf (const Row& row)
{
    const auto& r = row.range;
    return r.skewed ? rangeWithCentre (r.min, r.max, r.centre, r.step)
                    : juce::NormalisableRange<float> (r.min, r.max, r.step, 1.0f);
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const Row& row)
{
    const juce::ParameterID id{ row.id, kVersionHint };
    switch (row.kind)
    {
    case parameterTable::Kind::toggle:
        return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);
    case parameterTable::Kind::choice:
        // The default is already a choice index held as a float, so the cast loses nothing.
        return std::make_unique<juce::AudioParameterChoice> (id, row.name, choicesOf (row), (int) row.defaultValue);
    case parameterTable::Kind::continuous: break;
    }

    // The unit is the label too; the OFF-reading texts have none.
    const juce::String label = row.text == parameterTable::Text::unit ? row.unit : "";
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (label)
                          .withStringFromValueFunction (valueToText (row))
                          .withValueFromStringFunction (textToValue (row));
    return std::make_unique<juce::AudioParameterFloat> (id, row.name, rangeOf (row), row.defaultValue, attributes);
}
} // namespace

juce::NormalisableRange<float> rangeWithCentre (float start, float end, float centre, float interval)
{
    juce::NormalisableRange<float> range (start, end, interval);
    // JUCE raises the normalised position in the range to the power `skew`, so this solves p^skew
    // = 0.5 for the centre's position p. For 200..2000 with centre 632, p = 432/1800 = 0.24 and
    // skew is about 0.486. The centre must lie strictly between start and end, or the logarithm is
    // infinite, zero or undefined.
    range.skew = (float) (std::log (0.5) / std::log ((double (centre) - start) / (double (end) - start)));
    range.symmetricSkew = false;
    return range;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : parameterTable::kRows)
        layout.add (makeParameter (row));
    return layout;
}
