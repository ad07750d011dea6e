/*
 * Turns one "ID=VALUE" text into a parameter change in two stages: parseAssignment splits the
 * text, and applyAssignment looks up the id and reads the value by the parameter's type. Each
 * value ends up as a float in the parameter's own units, passes one shared range check and is
 * normalised only for the final call.
 */
#include "ParameterAssignment.h"

namespace
{
bool parseNumber (const juce::String& text, float& value)
{
    const auto trimmed = text.trim();
    // strtod would also take "nan", "inf" and hexadecimal; this character filter keeps them out.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    const auto characters = trimmed.toStdString();
    char* end = nullptr;
    const double parsed = std::strtod (characters.c_str(), &end);
    // The whole text must be consumed, so "3e" and "1-2" fail, and "1e999" fails as infinite.
    if (end == characters.c_str() || *end != '\0' || ! std::isfinite (parsed))
        return false;
    value = (float) parsed;
    return true;
}

juce::String rangeText (const juce::NormalisableRange<float>& range)
{
    return juce::String (range.start) + " to " + juce::String (range.end);
}
} // namespace

bool parseAssignment (const juce::String& text, ParameterAssignment& out)
{
    const int equals = text.indexOfChar ('=');
    // The first '=' splits, so "a=b=c" gives the id "a" and the value "b=c".
    if (equals <= 0 || equals == text.length() - 1)
        return false;
    out.id = text.substring (0, equals).trim();
    out.valueText = text.substring (equals + 1).trim();
    // Sides made only of spaces become empty after trimming and fail here, with `out` already
    // overwritten.
    return out.id.isNotEmpty() && out.valueText.isNotEmpty();
}

juce::String applyAssignment (juce::AudioProcessorValueTreeState& parameters, const ParameterAssignment& a)
{
    auto* parameter = parameters.getParameter (a.id);
    if (parameter == nullptr)
        return "unknown parameter id \"" + a.id + "\"";

    const auto& range = parameter->getNormalisableRange();
    float value = 0.0f;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // Text is tried before the index, so a choice whose label is a number is picked by its
        // label.
        const int index = choice->choices.indexOf (a.valueText, true);
        if (index >= 0)
            value = (float) index;
        else if (! parseNumber (a.valueText, value) || value != std::floor (value))
            return "value \"" + a.valueText + "\" for " + a.id
                   + " is not one of: " + choice->choices.joinIntoString (", ") + " (or an index 0 to "
                   + juce::String (choice->choices.size() - 1) + ")";
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        const auto t = a.valueText.toLowerCase();
        if (t == "on" || t == "true")
            value = 1.0f;
        else if (t == "off" || t == "false")
            value = 0.0f;
        else if (! parseNumber (a.valueText, value) || (value != 0.0f && value != 1.0f))
            return "value \"" + a.valueText + "\" for " + a.id + " is not a switch value (0, 1, on, off, true, false)";
    }
    else if (! parseNumber (a.valueText, value))
    {
        return "value \"" + a.valueText + "\" for " + a.id + " is not a number";
    }

    // This also catches a whole-number choice index past the end of the list, which the branch
    // above lets through.
    if (value < range.start || value > range.end)
        return "value " + a.valueText + " for " + a.id + " is outside its range " + rangeText (range);

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return {};
}
