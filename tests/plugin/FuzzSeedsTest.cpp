// Real saved states in the shapes hosts store. Each must reopen byte for byte in a fresh instance (an older
// shape as the instance it was taken from); with
// CORVANE_WRITE_FUZZ_SEEDS=<dir> in the environment they are also written there as the state fuzzer's seed
// corpus (tests/fuzz/corpus).
#include "StateTestSupport.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
struct Seed
{
    const char* name;
    juce::MemoryBlock bytes;
    // What a fresh instance that restores the seed saves: the seed itself, or for an older shape the state as
    // this version writes it.
    juce::MemoryBlock savedAgain;
};

std::vector<Seed> makeSeeds()
{
    std::vector<Seed> seeds;
    {
        VelmoraCorvaneProcessor p;
        seeds.push_back ({ "fresh", save (p), save (p) });
    }
    {
        VelmoraCorvaneProcessor p;
        p.setParameterPlainValue ("preset", 3.0f);
        p.timerCallback();
        seeds.push_back ({ "loud-master", save (p), save (p) });
    }
    {
        VelmoraCorvaneProcessor p;
        p.applyFactoryPreset (8);
        p.setParameterPlainValue ("preset", 8.0f);
        p.abSlots.selectSlot (p.parameters, 1);
        p.setParameterPlainValue ("compThreshold", -4.3f);
        p.setParameterPlainValue ("deqCrest", 5.0f);
        p.setParameterPlainValue ("preset", 12.0f);
        p.setParameterPlainValue ("bypass", 1.0f);
        p.uiExpanded = true;
        seeds.push_back ({ "custom-on-b-detail-view", save (p), save (p) });
    }
    {
        VelmoraCorvaneProcessor p;
        p.setParameterPlainValue ("limTruePeak", 2.0f);
        p.setParameterPlainValue ("alOn", 1.0f);
        p.abSlots.copyActiveToOther (p.parameters);
        p.setParameterPlainValue ("limOutput", -3.5f);
        seeds.push_back ({ "after-copy", save (p), save (p) });
    }
    {
        // An older shape: parameters only, no "AB" and no view flag. It reopens as the instance it was taken
        // from: slot A holding its setting, B empty, the compact view.
        VelmoraCorvaneProcessor p;
        p.setParameterPlainValue ("compRatio", 3.2f);
        const auto complete = save (p);
        auto xml = xmlOf (complete);
        xml->removeChildElement (xml->getChildByName ("AB"), true);
        xml->removeAttribute ("uiExpanded");
        seeds.push_back ({ "without-ab", wrap (xml->toString()), complete });
    }
    return seeds;
}
} // namespace

TEST (FuzzSeeds, savedStatesReopenByteForByte)
{
    const auto seeds = makeSeeds();
    for (const auto& seed : seeds)
    {
        VelmoraCorvaneProcessor p;
        restore (p, seed.bytes);
        EXPECT_EQ (save (p), seed.savedAgain) << seed.name;
    }
    EXPECT_NE (seeds.back().bytes, seeds.back().savedAgain) << "the older shape is the shape this version saves";

    if (const char* dir = std::getenv ("CORVANE_WRITE_FUZZ_SEEDS"))
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (dir));
        ASSERT_TRUE (folder.createDirectory());
        for (const auto& seed : seeds)
            EXPECT_TRUE (folder.getChildFile (juce::String (seed.name) + ".state")
                             .replaceWithData (seed.bytes.getData(), seed.bytes.getSize()));
    }
}

// The fuzzer's kept inputs (its seed corpus and the regressions it found) through the real processor, held to
// the checks the fuzzer holds its host to: the corpus is saved states and must be accepted.
TEST (FuzzSeeds, CorpusAndRegressionsThroughTheProcessor)
{
    VelmoraCorvaneProcessor host, other;
    const auto baseline = statecheck::makeBaseline (host);
    for (const char* folder : { "corpus", "regressions" })
    {
        const auto files = juce::File (CORVANE_SOURCE_DIR)
                               .getChildFile ("tests/fuzz")
                               .getChildFile (folder)
                               .findChildFiles (juce::File::findFiles, false);
        ASSERT_FALSE (files.isEmpty()) << folder;
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            const auto expect = juce::String (folder) == "corpus"
                                    ? statecheck::Expect::accepted
                                    : statecheck::expectationFor (bytes.getData(), (int) bytes.getSize());
            EXPECT_EQ (statecheck::checkRestore (host, other, baseline, bytes.getData(), (int) bytes.getSize(), expect),
                       "")
                << folder << "/" << file.getFileName();
        }
    }
}
