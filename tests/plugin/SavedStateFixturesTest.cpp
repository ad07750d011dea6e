// Saved projects stay readable: states saved by the 2.2.0 build are kept under fixtures/state/, each with the
// values it holds in a JSON file beside it (plain parameter values, both A/B slots in normalised values, the
// active slot and the detail-view flag). Each is restored into a fresh processor and compared, and saved again
// byte for byte. A change to the state format shows up here as a failing fixture, to be met by a deliberate
// migration that keeps these readable, never by recording them again.
//
// CORVANE_WRITE_STATE_FIXTURES=<dir> first writes the fixtures there with the code at hand (for a new fixture).
#include "StateTestSupport.h"
#include "plugin/FactoryPresets.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
const juce::File fixtureFolder()
{
    return juce::File (CORVANE_SOURCE_DIR).getChildFile ("tests/plugin/fixtures/state");
}

juce::String slug (juce::String name)
{
    return name.toLowerCase().replaceCharacter (' ', '-');
}

// Every parameter away from its default: switches flipped, choices one step on, continuous values a third of
// their range away; "preset" on "Custom" so the preset watcher leaves the rest alone.
void moveEveryParameter (VelmoraCorvaneProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float d = ranged->getDefaultValue();
        const int steps = ranged->getNumSteps();
        float value = steps >= 2 && steps <= 16
                          ? (d < 0.5f ? d + 1.0f / float (steps - 1) : d - 1.0f / float (steps - 1))
                          : (d < 0.5f ? d + 0.33f : d - 0.33f);
        if (ranged->paramID == "preset")
            value = ranged->convertTo0to1 ((float) kNumFactoryPresets);
        ranged->setValueNotifyingHost (value);
    }
}

struct Fixture
{
    juce::String name;
    juce::MemoryBlock bytes;
};

std::vector<Fixture> makeFixtures()
{
    std::vector<Fixture> fixtures;
    {
        VelmoraCorvaneProcessor p;
        fixtures.push_back ({ "defaults", save (p) });
    }
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        // As the preset chooser does: "preset" set, then the watcher applies the row.
        VelmoraCorvaneProcessor p;
        p.setParameterPlainValue ("preset", (float) i);
        p.timerCallback();
        fixtures.push_back ({ "preset-" + slug (factoryPresetName (i)), save (p) });
    }
    {
        VelmoraCorvaneProcessor p;
        moveEveryParameter (p);
        p.uiExpanded = true;
        fixtures.push_back ({ "every-parameter-moved", save (p) });
    }
    {
        // A holds Loud Master, B a hand-made setting and is active; the detail view is open.
        VelmoraCorvaneProcessor p;
        p.setParameterPlainValue ("preset", 3.0f);
        p.timerCallback();
        p.abSlots.selectSlot (p.parameters, 1);
        p.setParameterPlainValue ("preset", (float) kNumFactoryPresets);
        p.setParameterPlainValue ("compThreshold", -9.5f);
        p.setParameterPlainValue ("limCeiling", -0.3f);
        p.setParameterPlainValue ("deqOn", 0.0f);
        p.setParameterPlainValue ("bypass", 1.0f);
        p.uiExpanded = true;
        fixtures.push_back ({ "a-and-b-with-b-active", save (p) });
    }
    return fixtures;
}

// What a restored processor holds, as the JSON beside each fixture spells it.
juce::var describe (VelmoraCorvaneProcessor& p)
{
    auto* parameters = new juce::DynamicObject();
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        parameters->setProperty (ranged->paramID, plain (p, ranged->paramID.toRawUTF8()));
    }
    juce::Array<juce::var> slots;
    for (int s = 0; s < 2; ++s)
    {
        auto* values = new juce::DynamicObject();
        for (const auto& e : p.abSlots.getSlot (s))
            values->setProperty (e.paramId, e.value);
        auto* slot = new juce::DynamicObject();
        slot->setProperty ("valid", p.abSlots.isSlotValid (s));
        slot->setProperty ("values", values);
        slots.add (slot);
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("uiExpanded", p.uiExpanded);
    root->setProperty ("activeSlot", p.abSlots.getActiveSlot());
    root->setProperty ("parameters", parameters);
    root->setProperty ("slots", slots);
    return root;
}

// The first difference between two descriptions, numbers within `tolerance`; empty when they agree.
juce::String firstDifference (const juce::var& expected, const juce::var& actual, const juce::String& path = {})
{
    constexpr double tolerance = 1.0e-5;
    if (auto* object = expected.getDynamicObject())
    {
        auto* other = actual.getDynamicObject();
        if (other == nullptr || other->getProperties().size() != object->getProperties().size())
            return path + ": a different set of entries";
        for (const auto& property : object->getProperties())
            if (auto d = firstDifference (property.value, other->getProperty (property.name),
                                          path + "/" + property.name.toString());
                d.isNotEmpty())
                return d;
        return {};
    }
    if (auto* array = expected.getArray())
    {
        if (actual.getArray() == nullptr || actual.getArray()->size() != array->size())
            return path + ": a different number of entries";
        for (int i = 0; i < array->size(); ++i)
            if (auto d = firstDifference ((*array)[i], (*actual.getArray())[i], path + "/" + juce::String (i));
                d.isNotEmpty())
                return d;
        return {};
    }
    if (expected.isBool() || actual.isBool())
        return (bool) expected == (bool) actual ? juce::String()
                                                : path + ": " + expected.toString() + " vs " + actual.toString();
    return std::abs ((double) expected - (double) actual) <= tolerance
               ? juce::String()
               : path + ": " + expected.toString() + " vs " + actual.toString();
}
} // namespace

TEST (SavedStateFixtures, EachRestoresToItsValuesAndSavesBackUnchanged)
{
    if (const char* dir = std::getenv ("CORVANE_WRITE_STATE_FIXTURES"))
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (dir);
        ASSERT_TRUE (folder.createDirectory());
        for (const auto& fixture : makeFixtures())
        {
            VelmoraCorvaneProcessor p;
            restore (p, fixture.bytes);
            const auto file = folder.getChildFile (fixture.name + ".state");
            ASSERT_TRUE (file.replaceWithData (fixture.bytes.getData(), fixture.bytes.getSize()));
            ASSERT_TRUE (file.withFileExtension ("json").replaceWithText (juce::JSON::toString (describe (p)) + "\n"));
        }
    }

    const auto files = fixtureFolder().findChildFiles (juce::File::findFiles, false, "*.state");
    ASSERT_EQ (files.size(), (int) makeFixtures().size()) << "fixtures in " << fixtureFolder().getFullPathName();
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto expected = juce::JSON::parse (file.withFileExtension ("json"));
        ASSERT_TRUE (expected.isObject());

        VelmoraCorvaneProcessor p;
        restore (p, bytes);
        EXPECT_EQ (firstDifference (expected, describe (p)), "");
        EXPECT_EQ (p.lastPresetIndex, (int) plain (p, "preset")) << "the preset watcher would apply it again";
        EXPECT_TRUE (save (p) == bytes) << "saved back differently";
    }
}
