#include "plugin/ABSlotStore.h"

#include "plugin/StateXmlReader.h"
#include "ui/editor/EditorScale.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
const juce::Identifier kActive ("active");
const juce::Identifier kIndex ("index");
const juce::Identifier kValid ("valid");
const juce::Identifier kUiExpanded ("uiExpanded");
const juce::Identifier kUiScale ("uiScale");
const juce::Identifier kParamTag ("PARAM");
const juce::Identifier kParamId ("id");
const juce::Identifier kParamValue ("value");

constexpr float kSlotTolerance = 1.0e-6f;

int clampSlot (int index)
{
    return index <= 0 ? 0 : 1;
}

// A saved state holds elements only. Text between them, which the framework's tree cannot hold (it would refuse
// each piece with an assertion and leave it out), is dropped before the conversion, everywhere in the tree.
void dropTextElements (juce::XmlElement& xml)
{
    xml.deleteAllTextElements();
    for (auto* child : xml.getChildIterator())
        dropTextElements (*child);
}

// Text may name an attribute twice. The framework reads the first and writes the last, so a project would
// reopen differently from how it was restored; keep only the first, everywhere in the tree.
void dropDuplicateProperties (juce::ValueTree tree)
{
    const int count = tree.getNumProperties();
    std::vector<std::pair<juce::Identifier, juce::var>> firsts;
    for (int i = 0; i < count; ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (std::none_of (firsts.begin(), firsts.end(), [&] (const auto& p) { return p.first == name; }))
            firsts.emplace_back (name, tree.getProperty (name));
    }
    if ((int) firsts.size() != count)
    {
        tree.removeAllProperties (nullptr);
        for (const auto& [name, value] : firsts)
            tree.setProperty (name, value, nullptr);
    }

    for (auto child : tree)
        dropDuplicateProperties (child);
}

// A saved "PARAM" is outside input; true when the restored tree keeps `child`. A value that is not a finite
// number is dropped (the framework then gives that parameter its default, as for any parameter a state leaves
// out); any other is clamped into the parameter's range here, so the framework never converts a number a float
// cannot hold. The tree keeps one "PARAM" for each parameter of the plug-in, the first with a usable value, as
// the framework reads it: one naming no parameter, a later one of the same id and children of any other type are
// dropped. The framework would save them back into the project, and a state that grew with strangers at every
// save could reach the limits the reader keeps, and no longer reopen.
bool keepParameterChild (juce::ValueTree& child, juce::AudioProcessorValueTreeState& parameters,
                         std::set<juce::String>& kept)
{
    const auto id = child.getProperty (kParamId).toString();
    auto* parameter = parameters.getParameter (id);
    if (child.getType() != kParamTag || parameter == nullptr)
        return false;

    if (child.hasProperty (kParamValue))
    {
        const double value = child.getProperty (kParamValue);
        if (! std::isfinite (value))
            return false;
        const auto& range = parameter->getNormalisableRange();
        const double clamped = juce::jlimit ((double) range.start, (double) range.end, value);
        if (clamped != value)
            child.setProperty (kParamValue, (float) clamped, nullptr);
    }
    return kept.insert (id).second;
}

void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    std::set<juce::String> kept;
    for (int i = 0; i < tree.getNumChildren();)
    {
        auto child = tree.getChild (i);
        if (keepParameterChild (child, parameters, kept))
            ++i;
        else
            tree.removeChild (i, nullptr);
    }
}
} // namespace

ABSlotStore::ABSlotStore (juce::StringArray excluded) : excludedIds (std::move (excluded)) {}

void ABSlotStore::captureActiveSlot (juce::AudioProcessorValueTreeState& parameters)
{
    auto& slot = slots[(size_t) activeSlot];
    slot.clearQuick();

    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || excludedIds.contains (ranged->paramID))
            continue;
        slot.add ({ ranged->paramID, ranged->getValue() });
    }

    slotValid[(size_t) activeSlot] = true;
}

void ABSlotStore::selectSlot (juce::AudioProcessorValueTreeState& parameters, int index)
{
    const int target = clampSlot (index);
    if (target == activeSlot)
        return;

    captureActiveSlot (parameters);

    if (! slotValid[(size_t) target])
    {
        slots[(size_t) target] = slots[(size_t) activeSlot];
        slotValid[(size_t) target] = true;
    }

    activeSlot = target;

    for (const auto& entry : slots[(size_t) target])
    {
        if (excludedIds.contains (entry.paramId))
            continue;

        auto* parameter = parameters.getParameter (entry.paramId);
        if (parameter == nullptr)
            continue;

        // Restored slots are clamped on the way in; this keeps any other path honest too.
        const float value = juce::jlimit (0.0f, 1.0f, entry.value);
        if (std::abs (parameter->getValue() - value) > kSlotTolerance)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
        }
    }
}

void ABSlotStore::copyActiveToOther (juce::AudioProcessorValueTreeState& parameters)
{
    captureActiveSlot (parameters);
    const auto other = (size_t) (1 - activeSlot);
    slots[other] = slots[(size_t) activeSlot];
    slotValid[other] = true;
}

void ABSlotStore::getStateInformation (juce::AudioProcessorValueTreeState& parameters, bool uiExpanded, float uiScale,
                                       juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.removeChild (state.getChildWithName (kAbTag), nullptr);

    captureActiveSlot (parameters);

    juce::ValueTree ab (kAbTag);
    ab.setProperty (kActive, activeSlot, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree slot (kSlotTag);
        slot.setProperty (kIndex, i, nullptr);
        slot.setProperty (kValid, slotValid[(size_t) i], nullptr);
        for (const auto& entry : slots[(size_t) i])
            slot.setProperty (entry.paramId, (double) entry.value, nullptr);
        ab.appendChild (slot, nullptr);
    }
    state.appendChild (ab, nullptr);

    state.setProperty (kUiExpanded, uiExpanded, nullptr);
    if (uiScale > 0.0f)
        state.setProperty (kUiScale, (double) uiScale, nullptr);
    else
        state.removeProperty (kUiScale, nullptr);

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

bool ABSlotStore::setStateInformation (juce::AudioProcessorValueTreeState& parameters, const void* data,
                                       int sizeInBytes, bool& uiExpanded, float& uiScale)
{
    auto xml = StateXmlReader::readWrapped (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    dropTextElements (*xml);
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;
    dropDuplicateProperties (tree);

    const auto abInTree = tree.getChildWithName (kAbTag);
    const auto ab = abInTree.createCopy();
    uiExpanded = (bool) tree.getProperty (kUiExpanded, false);
    // A scale that is no number or outside the editor's limits reads as none picked: the default size.
    const auto scale = tree.getProperty (kUiScale);
    const auto scaleValue = scale.isDouble() || scale.isInt() || scale.isString() ? (float) (double) scale : 0.0f;
    uiScale = editorscale::isValidScale (scaleValue) ? scaleValue : 0.0f;
    tree.removeProperty (kUiScale, nullptr);
    tree.removeChild (abInTree, nullptr);

    sanitiseParameterValues (tree, parameters);
    parameters.replaceState (tree);

    if (ab.isValid())
    {
        restoreSlots (ab, parameters);
    }
    else
    {
        slotValid = { false, false };
        activeSlot = 0;
    }

    captureActiveSlot (parameters);
    return true;
}

void ABSlotStore::restoreSlots (const juce::ValueTree& ab, juce::AudioProcessorValueTreeState& parameters)
{
    activeSlot = clampSlot ((int) ab.getProperty (kActive, 0));

    for (const auto& slotTree : ab)
    {
        const auto index = (size_t) clampSlot ((int) slotTree.getProperty (kIndex, 0));
        slotValid[index] = (bool) slotTree.getProperty (kValid, false);

        auto& slot = slots[index];
        slot.clearQuick();
        for (int i = 0; i < slotTree.getNumProperties(); ++i)
        {
            // An entry naming no parameter would do nothing on a switch, and saving it back could grow a slot
            // past what the reader takes.
            const auto name = slotTree.getPropertyName (i);
            if (name == kIndex || name == kValid || parameters.getParameter (name.toString()) == nullptr)
                continue;

            // Saved slot values are outside input: a value that is not a finite number is dropped and every
            // other value is clamped to 0..1, so nothing out of range can reach a parameter on an A/B switch.
            const double value = slotTree.getProperty (name);
            if (! std::isfinite (value))
                continue;
            slot.add ({ name.toString(), (float) juce::jlimit (0.0, 1.0, value) });
        }
    }
}
