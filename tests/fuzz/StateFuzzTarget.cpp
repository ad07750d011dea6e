// libFuzzer target for the saved-state reader. Every input is restored into a host that holds the plug-in's
// parameter layout and A/B store, wired as the processor wires them, starting from a fixed non-default state.
// Checked: data that is rejected changes no parameter, slot or flag; data that is accepted leaves every
// parameter and slot value finite and in range, saves and restores into an equal state, and survives A/B
// switches. Any violation aborts, which libFuzzer reports as a crash and keeps as an artefact.
#include "plugin/ABSlotStore.h"
#include "plugin/ParameterLayout.h"
#include "support/BareProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
class StateHost final : public testsupport::BareProcessor
{
public:
    StateHost()
        : testsupport::BareProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
    {
    }

    // The processor's two state calls, line for line.
    void getStateInformation (juce::MemoryBlock& destData) override
    {
        abSlots.getStateInformation (parameters, uiExpanded, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        accepted = abSlots.setStateInformation (parameters, data, sizeInBytes, uiExpanded);
        if (accepted)
            lastPresetIndex = presetIndex();
    }

    int presetIndex() const { return (int) parameters.getRawParameterValue ("preset")->load(); }


    juce::AudioProcessorValueTreeState parameters;
    ABSlotStore abSlots { juce::StringArray { "bypass" } };
    bool uiExpanded = false;
    int lastPresetIndex = 0;
    bool accepted = false;
};

struct Snapshot
{
    std::vector<float> values;
    std::vector<std::pair<juce::String, float>> slots[2];
    bool valid[2] {};
    int active = 0;
    bool uiExpanded = false;
    int lastPresetIndex = 0;

    explicit Snapshot (StateHost& host)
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
};

// Names the first difference between two snapshots, for the crash report.
void printDifference (const Snapshot& a, const Snapshot& b, StateHost& host)
{
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        if (a.values[i] != b.values[i])
            std::fprintf (stderr, "state fuzz: parameter %s: %g vs %g\n",
                          host.getParameters()[(int) i]->getName (64).toRawUTF8(), (double) a.values[i], (double) b.values[i]);
    for (int s = 0; s < 2; ++s)
        if (a.slots[s] != b.slots[s] || a.valid[s] != b.valid[s])
            std::fprintf (stderr, "state fuzz: slot %d differs (%d vs %d entries, valid %d vs %d)\n", s,
                          (int) a.slots[s].size(), (int) b.slots[s].size(), (int) a.valid[s], (int) b.valid[s]);
    std::fprintf (stderr, "state fuzz: active %d vs %d, uiExpanded %d vs %d, lastPresetIndex %d vs %d\n", a.active,
                  b.active, (int) a.uiExpanded, (int) b.uiExpanded, a.lastPresetIndex, b.lastPresetIndex);
}

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzz: %s\n", what);
    std::abort();
}

bool inUnitRange (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; }

void checkInRange (StateHost& host, bool justRestored)
{
    for (auto* parameter : host.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float raw = host.parameters.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        if (! inUnitRange (parameter->getValue()) || ! std::isfinite (raw) || raw < range.start || raw > range.end)
        {
            std::fprintf (stderr, "state fuzz: %s = %g (normalised %g)\n", ranged->paramID.toRawUTF8(), (double) raw,
                          (double) parameter->getValue());
            fail ("a parameter left its range");
        }
    }
    for (int s = 0; s < 2; ++s)
        for (const auto& e : host.abSlots.getSlot (s))
            if (! inUnitRange (e.value))
                fail ("a slot value left 0..1");
    if (! host.abSlots.isSlotValid (host.abSlots.getActiveSlot()))
        fail ("the active slot is not valid");
    if (justRestored && (host.lastPresetIndex < 0 || host.lastPresetIndex > 12 || host.lastPresetIndex != host.presetIndex()))
        fail ("lastPresetIndex does not follow the restored preset");
}

juce::MemoryBlock save (StateHost& host)
{
    juce::MemoryBlock block;
    host.getStateInformation (block);
    return block;
}

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    StateHost host, other;
    juce::MemoryBlock baseline;

    Fixture()
    {
        // A setting away from the defaults on both slots, with B active and the detail view open.
        auto set = [this] (const char* id, float normalised) { host.parameters.getParameter (id)->setValueNotifyingHost (normalised); };
        set ("compThreshold", 0.8f);
        set ("preset", 1.0f);
        host.abSlots.selectSlot (host.parameters, 1);
        set ("limCeiling", 0.2f);
        set ("bypass", 1.0f);
        host.uiExpanded = true;
        baseline = save (host);
    }

    void reset (StateHost& h)
    {
        h.setStateInformation (baseline.getData(), (int) baseline.getSize());
        if (! h.accepted)
            fail ("the baseline state was rejected");
        h.lastPresetIndex = 7; // a value no restore of the baseline gives, so a stray write shows
    }
};

Fixture* fixture = nullptr;

bool looksLikeOurState (const uint8_t* data, size_t size)
{
    auto xml = ABSlotStore::readStateXml (data, (int) size);
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMETERS");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fixture = new Fixture(); // lives to the end of the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& host = fixture->host;
    fixture->reset (host);
    const Snapshot before (host);
    const bool ours = looksLikeOurState (data, size);

    host.setStateInformation (data, (int) size);

    if (host.accepted != ours)
        fail ("accepted data that is not a saved state, or rejected one that is");

    if (! host.accepted)
    {
        const Snapshot after (host);
        if (! (after == before))
        {
            printDifference (before, after, host);
            fail ("rejected data changed the state");
        }
        return 0;
    }

    checkInRange (host, true);

    // What was accepted saves and restores into an equal state.
    const auto bytes = save (host);
    auto& other = fixture->other;
    fixture->reset (other);
    other.setStateInformation (bytes.getData(), (int) bytes.getSize());
    if (! other.accepted)
        fail ("a saved state was rejected");
    const Snapshot saved (host), reopened (other);
    if (! (reopened == saved))
    {
        printDifference (saved, reopened, host);
        fail ("save and restore gave a different state");
    }

    // Switching to the other slot and back pushes restored slot values into the parameters.
    const int active = host.abSlots.getActiveSlot();
    host.abSlots.selectSlot (host.parameters, 1 - active);
    checkInRange (host, false);
    host.abSlots.selectSlot (host.parameters, active);
    checkInRange (host, false);
    return 0;
}
