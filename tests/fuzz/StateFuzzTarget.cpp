// libFuzzer target for the saved-state reader. Every input is restored twice into a host that holds the plug-in's
// parameter layout and A/B store and runs the processor's own state code (SavedState), starting from a fixed
// non-default state, and held to the checks of support/StateChecks.h, whose oracle stands outside the reader:
// - the input's bytes as they are: refused when their wrapping cannot hold a state, else refused without a trace
//   or accepted into a consistent state;
// - a known-good saved state (the kept corpus and the saved-state fixtures, all written by the plug-in) edited as
//   the input's bytes choose, only in ways a saved state may carry (values of any kind, parameters missing or
//   unknown, slots missing, odd or out of range, foreign elements, the root's letter case): must be accepted.
// The unit test FuzzSeeds.CorpusAndRegressionsThroughTheProcessor holds the real processor to the same checks
// over the kept inputs. Any violation aborts, which libFuzzer reports as a crash and keeps as an artefact.
#include "plugin/ParameterLayout.h"
#include "plugin/SavedState.h"
#include "support/BareProcessor.h"
#include "support/StateChecks.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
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

    void getStateInformation (juce::MemoryBlock& destData) override { state().save (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override
    {
        accepted = state().restore (data, sizeInBytes);
    }

    SavedState state() { return { parameters, abSlots, uiExpanded, uiScale, lastPresetIndex }; }

    juce::AudioProcessorValueTreeState parameters;
    ABSlotStore abSlots{ juce::StringArray{ "bypass" } };
    bool uiExpanded = false;
    float uiScale = 0.0f;
    int lastPresetIndex = 0;
    bool accepted = false;
};

// The saved states the plug-in wrote, as XML: the kept corpus and the saved-state fixtures of the unit tests, in
// the order of their names, so that the same input derives the same state on every machine. The checkout comes
// from the environment, not the binary, so that every clone builds the same binary.
std::vector<std::unique_ptr<juce::XmlElement>> loadKnownGoodStates()
{
    std::vector<std::unique_ptr<juce::XmlElement>> states;
    const juce::File source (juce::SystemStats::getEnvironmentVariable ("CORVANE_SOURCE_DIR", {}));
    for (const auto* folder : { "tests/fuzz/corpus", "tests/plugin/fixtures/state" })
    {
        auto files = source.getChildFile (folder).findChildFiles (juce::File::findFiles, false, "*.state");
        files.sort();
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize()))
                states.push_back (std::move (xml));
        }
    }
    return states;
}

// The fuzzer's bytes read as a series of choices; past the end every choice is the first.
class Choices
{
public:
    Choices (const uint8_t* dataToUse, size_t sizeToUse) : data (dataToUse), size (sizeToUse) {}

    int pick (int count) { return count <= 1 || position >= size ? 0 : data[position++] % count; }

    // An attribute value: numbers at the edges of every range and beyond, non-numbers and non-texts.
    juce::String value()
    {
        static const char* const kValues[] = { "0",    "1",     "-1", "0.5", "1e300", "-1e300", "nan", "inf",
                                               "-inf", "1e-40", "12", "99",  "2.5",   "",       "x",   "true" };
        const int n = (int) std::size (kValues);
        const int choice = pick (n + 1);
        if (choice < n)
            return kValues[choice];
        return juce::String (pick (256) - 128) + "." + juce::String (pick (256));
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

juce::XmlElement* childOf (juce::XmlElement& parent, Choices& choices)
{
    const int n = parent.getNumChildElements();
    return n > 0 ? parent.getChildElement (choices.pick (n)) : nullptr;
}

// Up to eight edits of a known-good state, each one a saved state may carry.
juce::MemoryBlock deriveState (const juce::XmlElement& knownGood, Choices& choices)
{
    juce::XmlElement xml (knownGood);
    for (int edits = 1 + choices.pick (8); edits > 0; --edits)
    {
        auto* ab = xml.getChildByName ("AB");
        switch (choices.pick (9))
        {
        case 0:
            if (auto* param = childOf (xml, choices))
                param->setAttribute ("value", choices.value());
            break;
        case 1:
            if (auto* child = childOf (xml, choices))
                xml.removeChildElement (child, true);
            break;
        case 2:
        {
            auto* param = xml.createNewChildElement ("PARAM");
            param->setAttribute ("id", choices.pick (2) == 0 ? juce::String ("compRatio") : juce::String ("unknown"));
            param->setAttribute ("value", choices.value());
            break;
        }
        case 3: xml.setAttribute ("uiExpanded", choices.value()); break;
        case 4:
            if (ab != nullptr)
                ab->setAttribute ("active", choices.value());
            break;
        case 5:
            if (auto* slot = ab != nullptr ? childOf (*ab, choices) : nullptr)
            {
                const int n = slot->getNumAttributes();
                const auto name = n > 0 && choices.pick (4) != 0 ? slot->getAttributeName (choices.pick (n))
                                                                 : juce::String ("unknownParameter");
                slot->setAttribute (name, choices.value());
            }
            break;
        case 6:
            if (auto* slot = ab != nullptr ? childOf (*ab, choices) : nullptr)
                ab->removeChildElement (slot, true);
            break;
        case 7:
        {
            auto& parent = ab != nullptr && choices.pick (2) == 0 ? *ab : xml;
            parent.createNewChildElement (choices.pick (2) == 0 ? "SLOT" : "OTHER")
                ->setAttribute ("index", choices.value());
            break;
        }
        default: xml.setTagName (choices.pick (2) == 0 ? "parameters" : "Parameters"); break;
        }
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    StateHost host, other;
    juce::MemoryBlock baseline = statecheck::makeBaseline (host);
    std::vector<std::unique_ptr<juce::XmlElement>> knownGood = loadKnownGoodStates();
};

Fixture* fixture = nullptr;

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "state fuzz: %s\n", what.c_str());
    std::abort();
}

// Restores one input and holds it to the checks; the reader's own verdict must agree with what was seen.
void check (const void* data, int size, statecheck::Expect expect, const char* what)
{
    bool accepted = false;
    const auto problem =
        statecheck::checkRestore (fixture->host, fixture->other, fixture->baseline, data, size, expect, &accepted);
    if (! problem.empty())
        fail (std::string (what) + ": " + problem);
    // The host's last state call before the round trip was the restore of this input.
    if (fixture->host.accepted != accepted)
        fail (std::string (what) + ": the reader's verdict differs from what the restore did");
}

// A framework assertion is a failure too (the target is built with them logged).
class AssertionsAbort final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (message.startsWith ("JUCE Assertion failure"))
            std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The logger lives to the end of the process, so it is never destroyed while it is the current one. libFuzzer
    // ends with exit(): the fixture then shuts the framework down before its singletons' static destructors run.
    juce::Logger::setCurrentLogger (new AssertionsAbort());
    fixture = new Fixture();
    std::atexit (
        []
        {
            delete fixture;
            fixture = nullptr;
        });
    if (fixture->knownGood.empty())
        fail ("no known-good saved states: set CORVANE_SOURCE_DIR to the checkout (scripts/run-fuzz does)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    check (data, (int) size, statecheck::expectationFor (data, (int) size), "the input as it is");

    Choices choices (data, size);
    const auto& knownGood = *fixture->knownGood[(size_t) choices.pick ((int) fixture->knownGood.size())];
    const auto derived = deriveState (knownGood, choices);
    check (derived.getData(), (int) derived.getSize(), statecheck::Expect::accepted, "a saved state edited");
    return 0;
}
