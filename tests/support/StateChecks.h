#pragma once

// What the saved-state reader is held to, for any host of the plug-in's state (the processor, or the fuzzer's
// host that runs the same SavedState code). Whether a restore was accepted is judged from outside the reader:
// an accepted restore always tells the preset watcher the restored preset, so a host reset to a value no restore
// gives shows it. Known-good saved states (and states derived from them by edits a saved state may carry) must
// be accepted; bytes whose wrapping cannot hold a state must be refused; a refused restore changes nothing; a
// state that is accepted leaves every parameter and slot value finite and in range, saves and restores into an
// equal state, and survives A/B switches. A host has the processor's public members `parameters`, `abSlots`,
// `uiExpanded` and `lastPresetIndex` and its two state calls.

#include "plugin/ABSlotStore.h"
#include "plugin/SavedState.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace statecheck
{
// Everything a restore may change: parameters, both slots, the active slot and the two flags.
struct Snapshot
{
    std::vector<float> values;
    std::vector<std::pair<juce::String, float>> slots[2];
    bool valid[2]{};
    int active = 0;
    bool uiExpanded = false;
    int lastPresetIndex = 0;

    template <typename Host>
    explicit Snapshot (Host& host)
        : active (host.abSlots.getActiveSlot()), uiExpanded (host.uiExpanded), lastPresetIndex (host.lastPresetIndex)
    {
        for (auto* parameter : host.getParameters())
            values.push_back (parameter->getValue());
        for (int s = 0; s < 2; ++s)
        {
            valid[s] = host.abSlots.isSlotValid (s);
            for (const auto& e : host.abSlots.getSlot (s))
                slots[s].emplace_back (e.paramId, e.value);
        }
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && slots[0] == o.slots[0] && slots[1] == o.slots[1] && valid[0] == o.valid[0]
               && valid[1] == o.valid[1] && active == o.active && uiExpanded == o.uiExpanded
               && lastPresetIndex == o.lastPresetIndex;
    }

    // The first difference from another snapshot, for a failure report.
    std::string differenceFrom (const Snapshot& o) const
    {
        for (size_t i = 0; i < values.size() && i < o.values.size(); ++i)
            if (values[i] != o.values[i])
                return "parameter " + std::to_string (i) + ": " + std::to_string (values[i]) + " vs "
                       + std::to_string (o.values[i]);
        for (int s = 0; s < 2; ++s)
            if (slots[s] != o.slots[s] || valid[s] != o.valid[s])
                return "slot " + std::to_string (s) + " differs (" + std::to_string (slots[s].size()) + " vs "
                       + std::to_string (o.slots[s].size()) + " entries, valid " + std::to_string (valid[s]) + " vs "
                       + std::to_string (o.valid[s]) + ")";
        return "active " + std::to_string (active) + " vs " + std::to_string (o.active) + ", uiExpanded "
               + std::to_string (uiExpanded) + " vs " + std::to_string (o.uiExpanded) + ", lastPresetIndex "
               + std::to_string (lastPresetIndex) + " vs " + std::to_string (o.lastPresetIndex);
    }
};

// What a restore of some bytes must do, as the caller knows it from where the bytes come from.
enum class Expect
{
    accepted, // a known-good saved state, or one derived from it by edits a saved state may carry
    refused,  // bytes whose wrapping cannot hold a state
    either    // anything else: refused and nothing changed, or accepted and held to the checks
};

// The framework's binary XML wrapping read by hand, apart from the reader: the four characters "VC2!", a
// little-endian text length that must be positive, then at least one byte of text. Bytes without it cannot be
// a saved state; bytes with it may be.
inline bool wrappingCannotHoldAState (const void* data, int size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size < 9 || bytes[0] != 'V' || bytes[1] != 'C' || bytes[2] != '2' || bytes[3] != '!')
        return true;
    const auto length = (std::int32_t) ((std::uint32_t) bytes[4] | (std::uint32_t) bytes[5] << 8
                                        | (std::uint32_t) bytes[6] << 16 | (std::uint32_t) bytes[7] << 24);
    return length <= 0;
}

inline Expect expectationFor (const void* data, int size)
{
    return wrappingCannotHoldAState (data, size) ? Expect::refused : Expect::either;
}

// The preset watcher's memory before each restore: no restore gives it (an accepted one sets 0 to 12).
constexpr int kNotRestored = -1;

template <typename Host>
juce::MemoryBlock save (Host& host)
{
    juce::MemoryBlock block;
    host.getStateInformation (block);
    return block;
}

// Every parameter and slot value in range, the active slot valid and, just after a restore, the preset
// watcher told the restored preset. Empty when all hold.
template <typename Host>
std::string outOfRange (Host& host, bool justRestored)
{
    const auto inUnitRange = [] (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; };
    for (auto* parameter : host.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float raw = host.parameters.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        if (! inUnitRange (parameter->getValue()) || ! std::isfinite (raw) || raw < range.start || raw > range.end)
            return ranged->paramID.toStdString() + " left its range: " + std::to_string (raw);
    }
    for (int s = 0; s < 2; ++s)
        for (const auto& e : host.abSlots.getSlot (s))
            if (! inUnitRange (e.value))
                return "a slot value left 0..1";
    if (! host.abSlots.isSlotValid (host.abSlots.getActiveSlot()))
        return "the active slot is not valid";
    if (justRestored && host.lastPresetIndex != presetIndexOf (host.parameters))
        return "lastPresetIndex does not follow the restored preset";
    return {};
}

// The state each check starts from: a setting away from the defaults on both slots, with B active, bypass on
// and the detail view open.
template <typename Host>
juce::MemoryBlock makeBaseline (Host& host)
{
    const auto set = [&host] (const char* id, float normalised)
    { host.parameters.getParameter (id)->setValueNotifyingHost (normalised); };
    set ("compThreshold", 0.8f);
    set ("preset", 1.0f);
    host.abSlots.selectSlot (host.parameters, 1);
    set ("limCeiling", 0.2f);
    set ("bypass", 1.0f);
    host.uiExpanded = true;
    return save (host);
}

// Restores `data` into `host`, which holds `baseline`, and checks it against `expect`; `other` is a second host
// for the round trip. `accepted` receives whether the restore was accepted, as seen from outside. Returns the
// first violation, empty when none.
template <typename Host>
std::string checkRestore (Host& host, Host& other, const juce::MemoryBlock& baseline, const void* data, int size,
                          Expect expect, bool* accepted = nullptr)
{
    const auto reset = [&baseline] (Host& h)
    {
        h.setStateInformation (baseline.getData(), (int) baseline.getSize());
        h.lastPresetIndex = kNotRestored;
    };
    reset (host);
    const Snapshot before (host);

    host.setStateInformation (data, size);
    const bool wasAccepted = host.lastPresetIndex != kNotRestored;
    if (accepted != nullptr)
        *accepted = wasAccepted;
    if (! wasAccepted)
    {
        if (expect == Expect::accepted)
            return "a saved state was refused";
        const Snapshot after (host);
        return after == before ? std::string()
                               : "a refused restore changed the state: " + before.differenceFrom (after);
    }
    if (expect == Expect::refused)
        return "accepted bytes whose wrapping cannot hold a state";

    if (auto problem = outOfRange (host, true); ! problem.empty())
        return problem;

    // What was accepted saves and restores into an equal state.
    const auto bytes = save (host);
    reset (other);
    other.setStateInformation (bytes.getData(), (int) bytes.getSize());
    const Snapshot saved (host), reopened (other);
    if (! (reopened == saved))
        return "save and restore gave a different state: " + saved.differenceFrom (reopened);

    // Switching to the other slot and back pushes restored slot values into the parameters.
    const int active = host.abSlots.getActiveSlot();
    host.abSlots.selectSlot (host.parameters, 1 - active);
    if (auto problem = outOfRange (host, false); ! problem.empty())
        return "after a switch to the other slot: " + problem;
    host.abSlots.selectSlot (host.parameters, active);
    if (auto problem = outOfRange (host, false); ! problem.empty())
        return "after a switch back: " + problem;
    return {};
}
} // namespace statecheck
