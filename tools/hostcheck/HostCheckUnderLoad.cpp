// The checks a strict plug-in validator adds: every rate with fixed and changing block sizes, and parameter
// changes, state calls and editors on other threads while an audio thread keeps processing.
#include "HostCheck.h"

#include "ExpectedIdentity.h"
#include "HostedEditor.h"

#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

const double kRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
// Both the size the instance is prepared for and the largest block sent to it by the rate check,
// so the two stay in step.
constexpr int kMaxBlock = 8192;

// Pumps for a fixed time, for places with no condition to wait on; otherwise use
// pumpMessagesUntil.
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::String kHz (double rate)
{
    return juce::String (rate / 1000.0, 1) + " kHz";
}

// A 440 Hz sine at -12 dBFS, pushed through the instance in blocks whose sizes come from nextSize.
struct SineFeed
{
    double step;
    // Counts the samples already sent, so the sine continues in phase across blocks of different
    // sizes and a block edge adds no jump to the input.
    long position = 0;
    bool finite = true;
    float peak = 0.0f;

    explicit SineFeed (double sampleRate) : step (2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate) {}

    // Needs a storage of two channels and at least n samples. One feed belongs to one thread at a
    // time, since its fields are plain values.
    void processBlock (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& storage, int n)
    {
        // Refers to the storage's memory instead of allocating, and shows the plug-in a buffer of
        // exactly n samples however large the storage is.
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, 0, n);
        for (int i = 0; i < n; ++i)
        {
            const auto x = float (0.25 * std::sin (step * double (position + i)));
            block.setSample (0, i, x);
            block.setSample (1, i, -x);
        }
        juce::MidiBuffer midi;
        instance.processBlock (block, midi);
        // Advanced once the block has been generated and processed, so the loops that feed by
        // position see completed samples.
        position += n;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float y = block.getSample (ch, i);
                // NaN and infinity are caught here; peak alone would miss a NaN, because
                // comparisons with it are false.
                finite = finite && std::isfinite (y);
                peak = juce::jmax (peak, std::abs (y));
            }
    }

    bool ok() const { return finite && peak > 0.01f; }
};

// The host's audio thread: processes the sine without pause, in changing block sizes, until stopped.
class AudioThread
{
public:
    // The instance must already be prepared for maxBlock and has to outlive this object.
    // Processing begins before the constructor returns.
    AudioThread (juce::AudioPluginInstance& instanceToUse, double sampleRate, int maxBlock)
        : instance (instanceToUse), feed (sampleRate), storage (2, maxBlock), largest (maxBlock)
    {
        // Started in the body, when every member that run() reads has been initialised.
        thread = std::thread ([this] { run(); });
    }

    // Destroying a std::thread that is still joinable ends the program, so an early return from a
    // check has to join here too.
    ~AudioThread() { stop(); }

    void stop()
    {
        // The thread finishes its current block before it sees the flag. Calling stop() again is
        // harmless, as the thread is no longer joinable then.
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Waits (pumping messages) until at least n blocks have passed.
    void waitForBlocks (long n) const
    {
        // A timeout is not reported from here, so a caller that depends on the count has to test
        // numBlocks() itself.
        pumpMessagesUntil ([&] { return blocks.load() >= n; });
    }

    long numBlocks() const { return blocks.load(); }
    bool ok() const { return feed.ok(); } // call after stop()

    // Bound by the same rule as ok(): feed is not synchronised, and it is the join in stop() that
    // makes its last values visible to the caller.
    juce::String summary() const
    {
        return juce::String (blocks.load()) + " blocks, output " + (feed.ok() ? "finite" : "NOT finite or silent");
    }

private:
    void run()
    {
        // A fixed seed gives the same sequence of block sizes in every run, though the number of
        // blocks depends on timing.
        juce::Random random (42);
        while (running.load())
        {
            // nextInt gives 0 to largest - 1, so adding one gives sizes from 1 to the full
            // prepared size and avoids empty blocks.
            feed.processBlock (instance, storage, 1 + random.nextInt (largest));
            // Counted after the block is done, so waitForBlocks counts completed blocks.
            blocks.fetch_add (1);
        }
    }

    juce::AudioPluginInstance& instance;
    SineFeed feed;
    juce::AudioBuffer<float> storage;
    int largest;
    // Atomic because stop() writes it on one thread while run() reads it on another; blocks is
    // shared in the opposite direction.
    std::atomic<bool> running{ true };
    std::atomic<long> blocks{ 0 };
    std::thread thread;
};

// Starts a new sine on each call but leaves the instance's own state alone, so successive calls
// act like a host that changes its block size without preparing again.
bool processFixed (juce::AudioPluginInstance& instance, double rate, int block, long numSamples)
{
    SineFeed feed (rate);
    juce::AudioBuffer<float> storage (2, block);
    while (feed.position < numSamples)
        feed.processBlock (instance, storage, block);
    return feed.ok();
}

bool processChanging (juce::AudioPluginInstance& instance, double rate, long numSamples)
{
    SineFeed feed (rate);
    juce::AudioBuffer<float> storage (2, kMaxBlock);
    juce::Random random (7);
    // About half the blocks are drawn from 1 to 64 and the rest from 1 to 8192. Drawing from the
    // full range alone would make tiny blocks rare.
    while (feed.position < numSamples)
        feed.processBlock (instance, storage,
                           random.nextBool() ? 1 + random.nextInt (64) : 1 + random.nextInt (kMaxBlock));
    return feed.ok();
}

// The plug-in's own parameters as the host lists them, without the host's bypass switch.
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    // The bypass is recognised by pointer, not by name, so callers that must leave every "Bypass"
    // alone also test the name.
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* p : instance.getParameters())
        if (p != instance.getBypassParameter())
            result.add (p);
    return result;
}
} // namespace

void HostCheck::checkRatesAndBlockSizes()
{
    std::cout << "Rates and block sizes\n";
    auto instance = createInstance (48000.0, 512);
    if (instance == nullptr)
        return;

    for (double rate : kRates)
    {
        // Prepared once for the largest block; the smaller sizes below then run without another
        // prepare, as a host may do.
        prepare (*instance, rate, kMaxBlock);
        // A single block of 64 samples, enough for a format that reports latency only after
        // processing.
        processFixed (*instance, rate, 64, 64);
        pumpMessagesUntil ([&] { return instance->getLatencySamples() == expected::latencyAt (rate); });
        const int latency = instance->getLatencySamples();

        juce::StringArray bad;
        // Each size runs for at least two blocks and a twentieth of a second. At 48 kHz that is
        // 2400 samples, so blocks of 1000 take three rounds, while blocks of 8192 run for 16384
        // samples.
        for (int block : { 1, 2, 3, 31, 256, 1000, 2048, kMaxBlock })
            if (! processFixed (*instance, rate, block, juce::jmax (2L * block, long (rate * 0.05))))
                bad.add (juce::String (block));
        if (! processChanging (*instance, rate, long (rate * 0.5)))
            bad.add ("changing");
        instance->releaseResources();

        expect (bad.isEmpty() && latency == expected::latencyAt (rate),
                kHz (rate) + ", blocks of 1 to 8192 and changing: latency " + juce::String (latency)
                    + (bad.isEmpty() ? ", output finite" : ", NOT finite or silent with " + bad.joinIntoString (" ")));
    }
}

void HostCheck::checkParametersFromAnotherThread()
{
    std::cout << "Parameters from another thread while processing\n";
    auto instance = createInstance (48000.0, 1024);
    if (instance == nullptr)
        return;
    prepare (*instance, 48000.0, 1024);

    // The list is taken before either thread starts, so the automation thread only reads it.
    const auto params = ownParameters (*instance);
    AudioThread audio (*instance, 48000.0, 1024);
    // Written by the automation thread and polled by this one, hence atomic.
    std::atomic<int> changes{ 0 };
    std::thread automation (
        [&]
        {
            juce::Random random (3);
            // The loop runs 4000 times while the wait below asks for 3000 changes, which leaves
            // room for picks of "Bypass" that are skipped and not counted.
            for (int i = 0; i < 4000; ++i)
            {
                auto* p = params[random.nextInt (params.size())];
                if (p->getName (64) == "Bypass")
                    continue; // keep the output audible
                p->setValueNotifyingHost (random.nextFloat());
                changes.fetch_add (1);
                // Short pauses spread the changes over more audio blocks, so they do not all land
                // within a few of them.
                if (i % 16 == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    // This thread has to keep pumping instead of blocking in join, or timers and notifications
    // would stand still during the changes.
    while (changes.load() < 3000)
        pumpMessages (5); // the plug-in's timers and the host's notifications run here meanwhile
    automation.join();
    audio.waitForBlocks (50);
    // Stopped before releaseResources, so no block is being processed while the instance lets go
    // of its resources, and before audio.ok() is read.
    audio.stop();
    instance->releaseResources();

    expect (audio.ok() && audio.numBlocks() >= 50,
            juce::String (changes.load()) + " changes from an automation thread, " + audio.summary());
}

void HostCheck::checkStateWhileProcessing()
{
    std::cout << "State while processing\n";
    auto instance = createInstance (48000.0, 1024);
    if (instance == nullptr)
        return;
    prepare (*instance, 48000.0, 1024);

    juce::MemoryBlock defaults, changed;
    // Saved before anything is moved, so the two states differ clearly and each restore has
    // something to change.
    instance->getStateInformation (defaults);
    // A second setting: every own parameter moved, switches and choices onto a step as hosts do, "preset" on
    // "Custom" so the preset watcher keeps still.
    for (auto* p : ownParameters (*instance))
    {
        // On three steps 0.3 snaps to round(0.6) / 2 = 0.5; on two steps it snaps to 0.
        float value = 0.3f;
        if (const int steps = p->getNumSteps(); steps >= 2 && steps <= 16)
            value = std::round (value * float (steps - 1)) / float (steps - 1);
        p->setValueNotifyingHost (p->getName (64) == "Preset" ? 1.0f : p->getName (64) == "Bypass" ? 0.0f : value);
    }
    // One block and a short pump let the new values and any timer work settle before the second
    // state is saved.
    processFixed (*instance, 48000.0, 1024, 1024);
    pumpMessages (50);
    instance->getStateInformation (changed);
    instance->setStateInformation (defaults.getData(), (int) defaults.getSize());

    AudioThread audio (*instance, 48000.0, 1024);
    int calls = 0;
    // Even rounds restore the changed state and odd ones the defaults. Round 29 therefore ends on
    // the defaults, and the restore after the loop is a real change.
    for (int round = 0; round < 30; ++round)
    {
        juce::MemoryBlock now;
        // The content is not compared here: during processing a save may fall before or after the
        // previous restore takes effect. What matters is making the call under load.
        instance->getStateInformation (now);
        const auto& next = round % 2 == 0 ? changed : defaults;
        instance->setStateInformation (next.getData(), (int) next.getSize());
        calls += 2;
        pumpMessages (10);
    }
    instance->setStateInformation (changed.getData(), (int) changed.getSize());
    // Twenty blocks counted from now, so the audio thread runs on past the last restore.
    audio.waitForBlocks (audio.numBlocks() + 20);
    // Until the last restore is what the instance saves (LV2 applies a restored state on the audio thread).
    pumpMessagesUntil (
        [&]
        {
            juce::MemoryBlock now;
            instance->getStateInformation (now);
            return now == changed;
        });
    audio.stop();

    // Saved again after the thread has stopped, so the verdict rests on a state at rest; if the
    // wait above timed out, this comparison shows it.
    juce::MemoryBlock final;
    instance->getStateInformation (final);
    instance->releaseResources();

    // What differs, as the host shows it, against a second instance that restored the same state at rest.
    if (final != changed)
        if (auto reference = createInstance (48000.0, 1024))
        {
            // The reference takes the same restore without a competing audio thread, so a
            // parameter printed below points to the effect of restoring under load.
            reference->setStateInformation (changed.getData(), (int) changed.getSize());
            processFixed (*reference, 48000.0, 1024, 1024);
            pumpMessages (50);
            const auto mine = instance->getParameters(), theirs = reference->getParameters();
            for (int i = 0; i < juce::jmin (mine.size(), theirs.size()); ++i)
                if (mine[i]->getCurrentValueAsText() != theirs[i]->getCurrentValueAsText())
                    std::cout << "    " << mine[i]->getName (64) << ": " << mine[i]->getCurrentValueAsText() << " vs "
                              << theirs[i]->getCurrentValueAsText() << "\n";
        }
    expect (audio.ok() && final == changed, juce::String (calls) + " state calls during processing, " + audio.summary()
                                                + ", last restore " + (final == changed ? "kept" : "NOT kept"));
}

void HostCheck::checkEditorWhileProcessing()
{
    std::cout << "Editor while processing\n";
    if (loader.isLv2())
    {
        std::cout << "  skipped   LV2 editors are X11 windows of their own; the VST3 check covers our editor\n";
        return;
    }
    if (! hasDisplayFor ("embed a VST3 editor in"))
        return;

    auto instance = createInstance (48000.0, 512);
    if (instance == nullptr)
        return;
    prepare (*instance, 48000.0, 512);
    expect (instance->hasEditor(), "has an editor");

    AudioThread audio (*instance, 48000.0, 512);
    int created = 0;
    juce::String size;
    for (int round = 0; round < 8; ++round)
    {
        // createEditorIfNeeded hands back the active editor if there is one, so each round has to
        // close its editor for the next to build a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        // Stopping early leaves created below 8, which fails the check at the end.
        if (editor == nullptr)
            break;
        ++created;
        size = juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight());
        // The 150 ms rounds let the timer tick about three times; the 5 ms rounds close the editor
        // before its first tick is due.
        pumpMessages (round % 2 == 0 ? 150 : 5); // the editor's refresh timer ticks every 41 ms
        closeHostedEditor (*instance, editor);
        pumpMessages (5);
    }
    audio.waitForBlocks (audio.numBlocks() + 20);
    audio.stop();
    instance->releaseResources();
    expect (created == 8 && audio.ok(),
            juce::String (created) + " editors (" + size + ") created and destroyed, " + audio.summary());
}

void HostCheck::checkReleaseAndProcessAgain()
{
    std::cout << "releaseResources, then processing again\n";
    auto instance = createInstance (48000.0, 512);
    if (instance == nullptr)
        return;

    struct Step
    {
        double rate;
        int block;
    };
    // The first two steps are equal, to test preparing again with nothing changed. The others
    // change rate and block size together, and end with single samples at 192 kHz, where the
    // expected latency is 384 + 128 = 512.
    for (const auto& step : { Step{ 48000.0, 512 }, Step{ 48000.0, 512 }, Step{ 96000.0, 128 }, Step{ 44100.0, 4096 },
                              Step{ 192000.0, 1 } })
    {
        prepare (*instance, step.rate, step.block);
        // Exactly one block, so that the latency for the new rate can be reported before it is
        // read.
        processFixed (*instance, step.rate, step.block, step.block);
        pumpMessagesUntil ([&] { return instance->getLatencySamples() == expected::latencyAt (step.rate); });
        const int latency = instance->getLatencySamples();
        // Covers at least four blocks and a twentieth of a second: 16384 samples for blocks of
        // 4096, and 9600 blocks of one sample at 192 kHz.
        const bool ok =
            processFixed (*instance, step.rate, step.block, juce::jmax (4L * step.block, long (step.rate * 0.05)));
        instance->releaseResources();
        expect (ok && latency == expected::latencyAt (step.rate),
                "prepared again at " + kHz (step.rate) + ", blocks of " + juce::String (step.block) + ": latency "
                    + juce::String (latency) + ", output " + (ok ? "finite" : "NOT finite or silent"));
    }
}

void HostCheck::checkBusLayoutQueries()
{
    std::cout << "Bus layouts\n";
    auto instance = createInstance (48000.0, 512);
    if (instance == nullptr)
        return;

    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    struct Query
    {
        const char* name;
        Set in, out;
    };
    // Covers a width mismatch in either direction and equal widths above stereo, so a rule that
    // merely requires input and output to match would not pass.
    const Query refused[] = {
        { "mono in / stereo out", Set::mono(), Set::stereo() },
        { "stereo in / mono out", Set::stereo(), Set::mono() },
        { "LCR in / LCR out", Set::createLCR(), Set::createLCR() },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic() },
        { "5.1", Set::create5point1(), Set::create5point1() },
    };
    for (const auto& q : refused)
        expect (! instance->checkBusesLayoutSupported (layout (q.in, q.out)), juce::String (q.name) + " refused");

    // VST3 has no disabled arrangement: a host switches a bus off by deactivating it, which a plug-in cannot
    // refuse, so only the LV2 host is asked.
    if (loader.isLv2())
        for (const auto& q : { Query{ "disabled in / stereo out", Set::disabled(), Set::stereo() },
                               Query{ "stereo in / disabled out", Set::stereo(), Set::disabled() } })
            expect (! instance->checkBusesLayoutSupported (layout (q.in, q.out)), juce::String (q.name) + " refused");

    // A refused request leaves the stereo layout in place; asking for stereo again is accepted.
    instance->setBusesLayout (layout (Set::mono(), Set::mono()));
    // The request's return value is not used; what counts is that the channel counts read back are
    // still two and two.
    expect (instance->getMainBusNumInputChannels() == 2 && instance->getMainBusNumOutputChannels() == 2,
            "still stereo after a refused mono request");
    expect (instance->setBusesLayout (layout (Set::stereo(), Set::stereo())), "stereo requested again and accepted");
    expect (instance->getBusesLayout() == layout (Set::stereo(), Set::stereo()),
            "layout reads back as stereo / stereo");

    // Prepared only now, because a bus layout is to be changed while the processor is not prepared
    // to play.
    prepare (*instance, 48000.0, 512);
    // Ten blocks of 512, the first whole number of blocks to reach 4800 samples.
    const bool ok = processFixed (*instance, 48000.0, 512, 4800);
    instance->releaseResources();
    expect (ok, "processes after the layout queries");
}
