// The audio thread runs processBlock without pause, with host automation between blocks, while the message
// thread does everything else a session does: timers (the preset watcher and the editor's refresh), painting
// the editor, A/B switches, COPY, preset changes, RESET CLIP / RESET INT and the state calls. Run under
// ThreadSanitizer by the test command. Checked in every build: the output stays finite and, in the blocks whose
// settings hold it, under the ceiling; and the state the session ends in saves and restores into an equal one.
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/HostSimulation.h"
#include "support/StateChecks.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Counts every parameter change, from any thread, as it is made.
struct ParameterChanges final : juce::AudioProcessorParameter::Listener
{
    explicit ParameterChanges (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~ParameterChanges() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { count.fetch_add (1); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    std::atomic<long> count{ 0 };
};
} // namespace

TEST (ThreadStress, MessageThreadWorkWhileTheAudioThreadProcesses)
{
    VelmoraCorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 1024);
    processor.prepareToPlay (48000.0, 1024);
    hostsim::EditorWindow editor (processor);
    auto* corvaneEditor = dynamic_cast<VelmoraCorvaneEditor*> (editor.get());
    ASSERT_NE (corvaneEditor, nullptr);

    std::atomic<bool> stop{ false };
    std::atomic<long> blocks{ 0 }, ceilingBlocks{ 0 }, badBlocks{ 0 };
    ParameterChanges changes (processor);
    std::thread audio (
        [&]
        {
            juce::Random random (7);
            hostsim::RandomAutomation automation (processor, random);
            hostsim::TortureProgramme programme (random);
            juce::AudioBuffer<float> storage (2, 1024);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                if (random.nextInt (8) == 0)
                {
                    automation.moveAll (0.0f); // "preset" is the message thread's here
                    automation.biasTowardsTheCeiling();
                }
                const int n = hostsim::randomBlockSize (random, 1024);
                programme.fill (storage.getWritePointer (0), storage.getWritePointer (1), n);
                juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 0, n);
                // A/B switches and presets change the settings one parameter at a time, so a block that starts
                // while they do runs on a mix of the old and the new: the ceiling is checked only in the blocks no
                // parameter changed around, where the settings the block ran on are the ones read here.
                const long changesBefore = changes.count.load();
                const float ceiling = automation.ceilingInForce();
                processor.processBlock (block, midi);
                const bool settled = changes.count.load() == changesBefore;
                if (settled && std::isfinite (ceiling))
                {
                    ceilingBlocks.fetch_add (1);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < n; ++i)
                            if (! (std::abs (block.getSample (c, i)) <= ceiling))
                            {
                                badBlocks.fetch_add (1);
                                c = 2;
                                break;
                            }
                }
                blocks.fetch_add (1);
            }
        });

    juce::Random random (8);
    auto* preset = processor.parameters.getParameter ("preset");
    constexpr int kRounds = 96;
    for (int round = 0; round < kRounds; ++round)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (4);
        corvaneEditor->refreshDisplay();
        if (round % 4 == 0)
        {
            if (round % 32 == 16)
                corvaneEditor->setDetailView (! corvaneEditor->isDetailView());
            auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        }
        switch (round % 8)
        {
        case 0: processor.abSlots.selectSlot (processor.parameters, 1); break;
        case 1: processor.abSlots.copyActiveToOther (processor.parameters); break;
        case 2:
            preset->setValueNotifyingHost (preset->convertTo0to1 ((float) random.nextInt (kNumFactoryPresets + 1)));
            break;
        case 3: processor.resetClipLatches(); break;
        case 4: processor.requestIntegratedReset(); break;
        case 5: processor.abSlots.selectSlot (processor.parameters, 0); break;
        case 6: processor.timerCallback(); break;
        default:
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
        }
    }

    // Let the audio thread catch up with at least one block per round before stopping it.
    for (int wait = 0; wait < 2000 && blocks.load() < kRounds; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    stop = true;
    audio.join();
    editor.close();

    EXPECT_GE (blocks.load(), kRounds);
    EXPECT_GT (ceilingBlocks.load(), 0) << "no block ran with the ceiling held";
    EXPECT_EQ (badBlocks.load(), 0) << "blocks with output not finite or over the ceiling, of " << ceilingBlocks.load();

    // What the session ends in reopens as it was.
    VelmoraCorvaneProcessor reopened;
    const auto saved = statecheck::save (processor);
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    const statecheck::Snapshot ended (processor), restored (reopened);
    EXPECT_TRUE (ended == restored) << ended.differenceFrom (restored);
    EXPECT_TRUE (statecheck::save (reopened) == saved);
}
