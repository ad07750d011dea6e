// libFuzzer target for the saved-state reader. Every input is restored into a host that holds the plug-in's
// parameter layout and A/B store and runs the processor's own state code (SavedState), starting from a fixed
// non-default state, and is held to the checks of support/StateChecks.h; the unit test
// FuzzSeeds.CorpusAndRegressionsThroughTheProcessor holds the real processor to the same checks over the kept
// inputs. Any violation aborts, which libFuzzer reports as a crash and keeps as an artefact.
#include "plugin/ParameterLayout.h"
#include "plugin/SavedState.h"
#include "support/BareProcessor.h"
#include "support/StateChecks.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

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

    void getStateInformation (juce::MemoryBlock& destData) override { state().save (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override
    {
        accepted = state().restore (data, sizeInBytes);
    }

    SavedState state() { return { parameters, abSlots, uiExpanded, lastPresetIndex }; }

    juce::AudioProcessorValueTreeState parameters;
    ABSlotStore abSlots{ juce::StringArray{ "bypass" } };
    bool uiExpanded = false;
    int lastPresetIndex = 0;
    bool accepted = false;
};

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    StateHost host, other;
    juce::MemoryBlock baseline = statecheck::makeBaseline (host);
};

Fixture* fixture = nullptr;

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "state fuzz: %s\n", what.c_str());
    std::abort();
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

    const auto problem = statecheck::checkRestore (fixture->host, fixture->other, fixture->baseline, data, (int) size);
    if (! problem.empty())
        fail (problem);
    // The host's last state call was the restore of this input.
    if (fixture->host.accepted != statecheck::looksLikeOurState (data, (int) size))
        fail ("accepted data that is not a saved state, or rejected one that is");
    return 0;
}
