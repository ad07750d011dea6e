/*
 * Builds a toggle button that carries its role and parameter id as component properties, and links
 * it through a follower when the tree knows the id.
 */
#include "ui/kit/Toggle.h"

namespace velui
{

Toggle::Toggle (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                const juce::String& buttonText, const juce::var& role)
    : juce::ToggleButton (buttonText)
{
    getProperties().set ("velRole", role);
    getProperties().set ("parameterId", parameterId); // the editor keys the control's guide row by it

    auto* parameter = tree.getParameter (parameterId);
    setTooltip (buttonText + "  |  " + (parameter != nullptr ? parameter->getName (80) : juce::String()));

    // With no parameter the attachment stays null, so isAttached() reports false.
    if (parameter != nullptr)
        attachment = std::make_unique<ButtonFollower> (*parameter, *this, tree.undoManager);
}

} // namespace velui
