// The audio thread never allocates, frees, locks or waits inside processBlock, whatever the host automates,
// whatever the block size and rate, while the editor is open and the message thread does what a session does.
#include "AudioThreadGuard.h"

#include "plugin/VelmoraCorvaneProcessor.h"
#include "support/HostSimulation.h"
#include "ui/editor/VelmoraCorvaneEditor.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
// Blocks per sample rate; CORVANE_RT_BLOCKS sets a longer run by hand.
int blocksPerRate()
{
    const char* env = std::getenv ("CORVANE_RT_BLOCKS");
    return env != nullptr ? juce::jmax (1, std::atoi (env)) : 160;
}

// The host's blocks are anything up to 4096 samples, eight times the size it gave prepareToPlay: some hosts hand
// over more than they announced.
constexpr int kMaxBlock = 4096, kPreparedBlock = 512;

struct Finding
{
    long allocations = 0, locks = 0, blocks = 0, samples = 0;
    const char* firstCall = nullptr;
    double firstRate = 0.0;
    int firstBlockSize = 0;
};

// Keeps the compiler from removing an allocation whose result is never used.
void escape (void* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

// Paces the message thread's rounds by audio blocks rather than by time: the audio thread asks for a round every
// kBlocksPerRound blocks and never runs more than one round ahead of the message thread, so every round of the
// script runs beside the audio however fast either thread is.
class Rounds
{
public:
    static constexpr int kBlocksPerRound = 8;

    static int forBlocks (int blocks) { return (blocks + kBlocksPerRound - 1) / kBlocksPerRound; }

    // Audio thread, before block `index`, outside the guard's armed span (it may wait here).
    void beforeBlock (long index)
    {
        if (index % kBlocksPerRound != 0)
            return;
        const int asked = requested.fetch_add (1) + 1;
        while (asked - done.load() > 1)
            std::this_thread::yield();
    }

    // Message thread.
    bool asked (int round) const { return requested.load() > round; }
    void finished() { done.fetch_add (1); }

private:
    std::atomic<int> requested{ 0 }, done{ 0 };
};

// The host's audio thread at one rate: per block, random automation of every parameter and a random block of the
// torture programme, then processBlock with the guard armed around it alone. Runs of blocks go through
// processBlockBypassed, as a host that bypasses the plug-in itself calls it (LV2's "enabled" off). The random
// generator and the programme run on from one rate to the next.
struct AudioThread
{
    explicit AudioThread (VelmoraCorvaneProcessor& processorToUse)
        : processor (processorToUse), automation (processor, random), programme (random)
    {
    }

    void run (double rate, int blocks, Rounds& rounds)
    {
        programme.setSampleRate (rate);
        for (int b = 0; b < blocks; ++b)
        {
            rounds.beforeBlock (b);
            automation.moveAll();
            const int n = hostsim::randomBlockSize (random, kMaxBlock);
            programme.fill (storage.getWritePointer (0), storage.getWritePointer (1), n);
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 0, n);

            const bool hostBypassing = (b / 8) % 3 == 2;
            audioguard::arm();
            if (hostBypassing)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
            const auto counts = audioguard::disarm();

            if ((counts.allocations > 0 || counts.locks > 0) && finding.firstCall == nullptr)
            {
                finding.firstCall = counts.firstCall;
                finding.firstRate = rate;
                finding.firstBlockSize = n;
            }
            finding.allocations += counts.allocations;
            finding.locks += counts.locks;
            ++finding.blocks;
            finding.samples += n;
        }
    }

    VelmoraCorvaneProcessor& processor;
    juce::Random random{ 1234 };
    hostsim::RandomAutomation automation;
    hostsim::TortureProgramme programme;
    juce::AudioBuffer<float> storage{ 2, kMaxBlock };
    juce::MidiBuffer midi;
    Finding finding;
};
} // namespace

TEST (RealtimeSafety, TheGuardCountsAllocationsAndLocksOnTheArmedThreadOnly)
{
    if (! audioguard::counting())
        GTEST_SKIP() << "this build runs the scenarios without the guard";
    std::mutex mutex;
    audioguard::arm();
    auto* p = new int (3);
    escape (p);
    delete p;
    void* m = std::malloc (16);
    escape (m);
    std::free (m);
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    std::thread other (
        [&]
        {
            std::lock_guard<std::mutex> lock (mutex);
            auto* q = new int (4);
            escape (q);
            delete q;
        });
    other.join(); // creating and joining the thread counts here too, at least as much as above
    const auto counts = audioguard::disarm();
    EXPECT_GE (counts.allocations, 4);
    EXPECT_GE (counts.locks, 1);

    // Another thread locks and allocates while this one is armed; it is started before and joined after, so
    // that only its own calls fall inside the armed span.
    std::atomic<int> step{ 0 };
    std::thread busy (
        [&]
        {
            while (step.load() == 0)
            {
            }
            {
                std::lock_guard<std::mutex> lock (mutex);
                auto* q = new int (5);
                escape (q);
                delete q;
            }
            step = 2;
        });
    audioguard::arm();
    step = 1;
    while (step.load() != 2)
    {
    }
    const auto whileOtherRuns = audioguard::disarm();
    busy.join();
    EXPECT_EQ (whileOtherRuns.locks, 0) << "another thread's calls must not count";
    EXPECT_EQ (whileOtherRuns.allocations, 0) << "another thread's calls must not count";
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesOrLocksWhileTheSessionRuns)
{
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    VelmoraCorvaneProcessor processor;
    hostsim::EditorWindow editor (processor);
    auto* corvaneEditor = dynamic_cast<VelmoraCorvaneEditor*> (editor.get());
    ASSERT_NE (corvaneEditor, nullptr);

    const int blocks = blocksPerRate();
    AudioThread audio (processor);

    // The message thread's script, one action a round, each round after refreshing and painting the editor; the
    // timers (preset watcher, editor refresh) run while it waits for the next round. Between the rates it does
    // what a host does there, with the audio stopped: releaseResources, then prepareToPlay at the next rate.
    enum Action
    {
        selectB,
        resetClip,
        copyToOther,
        resetIntegrated,
        switchView,
        selectA,
        stateRoundTrip,
        numActions
    };
    int done[numActions]{};
    int numRounds = 0;
    for (double rate : hostsim::sampleRates())
    {
        processor.setRateAndBufferSizeDetails (rate, kPreparedBlock);
        processor.prepareToPlay (rate, kPreparedBlock);
        Rounds rounds;
        std::thread audioThread ([&] { audio.run (rate, blocks, rounds); });
        for (int round = 0; round < Rounds::forBlocks (blocks); ++round, ++numRounds)
        {
            while (! rounds.asked (round))
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            corvaneEditor->refreshDisplay();
            auto image = editor->createComponentSnapshot (editor->getLocalBounds());
            const auto action = (Action) (numRounds % numActions);
            switch (action)
            {
            case selectB: processor.abSlots.selectSlot (processor.parameters, 1); break;
            case resetClip: processor.resetClipLatches(); break;
            case copyToOther: processor.abSlots.copyActiveToOther (processor.parameters); break;
            case resetIntegrated: processor.requestIntegratedReset(); break;
            case switchView: corvaneEditor->setDetailView (! corvaneEditor->isDetailView()); break;
            case selectA: processor.abSlots.selectSlot (processor.parameters, 0); break;
            case stateRoundTrip:
            case numActions:
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
            }
            ++done[action];
            rounds.finished();
        }
        audioThread.join();
        processor.releaseResources();
    }
    editor.close();

    const auto& finding = audio.finding;
    EXPECT_EQ (finding.blocks, blocks * (long) hostsim::sampleRates().size());
    for (int a = 0; a < numActions; ++a)
        EXPECT_GE (done[a], 2) << "action " << a << " ran " << done[a] << " times in " << numRounds << " rounds";
    EXPECT_EQ (finding.allocations, 0) << "first: " << (finding.firstCall ? finding.firstCall : "-") << " at "
                                       << finding.firstRate << " Hz, block of " << finding.firstBlockSize;
    EXPECT_EQ (finding.locks, 0) << "first: " << (finding.firstCall ? finding.firstCall : "-") << " at "
                                 << finding.firstRate << " Hz, block of " << finding.firstBlockSize;
    std::cout << "  " << finding.blocks << " blocks, " << finding.samples << " samples, " << numRounds
              << " message-thread rounds (" << done[switchView] << " view switches)" << std::endl;
}

namespace
{
// The audio device the Standalone opens, as far as its player asks: stereo in and out at one rate and block size.
class StereoDevice : public juce::AudioIODevice
{
public:
    StereoDevice (double rateToUse, int blockToUse)
        : AudioIODevice ("test", "test"), rate (rateToUse), block (blockToUse)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "L", "R" }; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { block }; }
    int getDefaultBufferSize() override { return block; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double rate;
    int block;
};
} // namespace

// The Standalone's audio callback: the framework's processor player, which the Standalone's window drives from the
// audio device, calls the processor on the device's thread. No call of it allocates while the message thread moves
// parameters. The locks it meets are the player's own and the processor's callback lock, uncontended while the
// device runs (elsewhere only starting and stopping the device take them): printed, not failed.
TEST (RealtimeSafety, TheStandalonesAudioCallbackNeverAllocates)
{
    constexpr int kBlocksPerCase = 200;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 32, 512, 4096 })
        {
            VelmoraCorvaneProcessor processor;
            juce::AudioProcessorPlayer player;
            player.setProcessor (&processor);
            StereoDevice device (rate, block);
            player.audioDeviceAboutToStart (&device);

            juce::AudioBuffer<float> input (2, block), output (2, block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    input.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i));

            std::atomic<bool> running{ true };
            audioguard::Counts total;
            std::thread audio (
                [&]
                {
                    for (int b = 0; b < kBlocksPerCase; ++b)
                    {
                        audioguard::arm();
                        player.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2,
                                                                 output.getArrayOfWritePointers(), 2, block, {});
                        const auto counts = audioguard::disarm();
                        total.allocations += counts.allocations;
                        total.locks += counts.locks;
                        if (total.firstCall == nullptr)
                            total.firstCall = counts.firstCall;
                    }
                    running = false;
                });
            juce::Random random (3);
            auto& parameters = processor.getParameters();
            while (running)
            {
                if (auto* parameter = parameters[random.nextInt (parameters.size())])
                    parameter->setValueNotifyingHost (random.nextFloat());
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
            audio.join();
            player.audioDeviceStopped();
            player.setProcessor (nullptr);

            std::cout << "  " << rate / 1000.0 << " kHz, blocks of " << block << ": " << total.allocations
                      << " allocations, " << total.locks << " locks" << std::endl;
            EXPECT_EQ (total.allocations, 0)
                << rate << " Hz, blocks of " << block << ", first: " << (total.firstCall ? total.firstCall : "-");
        }
}
