// The audio thread runs processBlock without pause, with host automation between blocks, while the message
// thread does everything else a session does: timers (the preset watcher and the editor's refresh), painting
// the editor, A/B switches, COPY, preset changes, RESET CLIP / RESET INT and the state calls. Run under
// ThreadSanitizer by the test command; in an ordinary build it checks the processor keeps working.
#include "plugin/FactoryPresets.h"
#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/HostSimulation.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (ThreadStress, MessageThreadWorkWhileTheAudioThreadProcesses)
{
    VelmoraCorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 1024);
    processor.prepareToPlay (48000.0, 1024);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* corvaneEditor = dynamic_cast<VelmoraCorvaneEditor*> (editor.get());
    ASSERT_NE (corvaneEditor, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread audio ([&] {
        juce::Random random (7);
        hostsim::RandomAutomation automation (processor, random);
        hostsim::TortureProgramme programme (random);
        juce::AudioBuffer<float> storage (2, 1024);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            if (random.nextInt (8) == 0)
                automation.moveAll (0.0f); // "preset" is the message thread's here
            const int n = hostsim::randomBlockSize (random, 1024);
            programme.fill (storage.getWritePointer (0), storage.getWritePointer (1), n);
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 0, n);
            processor.processBlock (block, midi);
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
            case 2: preset->setValueNotifyingHost (preset->convertTo0to1 ((float) random.nextInt (kNumFactoryPresets + 1))); break;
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
    editor.reset();

    EXPECT_GE (blocks.load(), kRounds);
}
