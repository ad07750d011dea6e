// The shipped bundles, loaded from disk the way a host loads them: no process call of the VST3 or of the LV2
// allocates or frees, at the rates and block sizes sessions use, with parameter changes arriving in the blocks and
// with the editor open or closed. This program defines and exports the allocation functions (and interposes the
// blocking calls), so that the calls the plug-in's library makes, its framework wrapper's included, bind to the
// counting ones. Only calls made with the plug-in's code on the stack count: the host's own work around each
// process call (the framework's hosting classes here) is the host's affair.
//
// The locks each case meets are printed, not failed: they are the framework's own and uncontended while hosts keep
// their contract. Both wrappers take the processor's callback lock around each process call (elsewhere only
// prepareToPlay and releaseResources take it, which a host never runs beside process), and setting a parameter
// takes that parameter's listener lock (elsewhere only adding or removing a listener, which the editor does as it
// opens and closes). The processor's own processBlock takes none: the processor's real-time test fails on any.
//
// Every block is at most the size the host set up: both formats forbid more (VST3's maxSamplesPerBlock, LV2's
// boundedBlockLength, which the plug-in requires), and the framework's wrappers size their buffers by it. Blocks
// larger than the processor was prepared for reach it only from hosts of its own kind; the processor's real-time
// test drives those.
#include "AudioThreadGuard.h"

#include "HostedEditor.h"
#include "PluginLoader.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <iostream>
#include <thread>

namespace
{
constexpr double kSecondsPerCase = 0.5;
constexpr int kMinBlocksPerCase = 24;

struct Case
{
    double rate;
    int block;
    bool editorOpen;

    juce::String describe() const
    {
        return juce::String (rate / 1000.0) + " kHz, blocks of " + juce::String (block)
               + (editorOpen ? ", editor open" : ", editor closed");
    }
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (bool editor : { false, true })
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (int block : { 32, 512, 4096 })
                all.push_back ({ rate, block, editor });
    return all;
}

struct Tally
{
    long allocations = 0, locks = 0, blocks = 0;
    const char* firstCall = nullptr;
    bool finite = true;
    float peak = 0.0f;
};

// The host's audio thread: a sine through the instance block after block, the guard armed around each process
// call alone.
Tally processOnAudioThread (juce::AudioPluginInstance& instance, const Case& c, std::atomic<bool>& running)
{
    Tally tally;
    juce::AudioBuffer<float> buffer (2, c.block);
    juce::MidiBuffer midi;
    const double step = 2.0 * juce::MathConstants<double>::pi * 997.0 / c.rate;
    const int blocks = juce::jmax (kMinBlocksPerCase, (int) (kSecondsPerCase * c.rate / c.block));
    long position = 0;
    for (int b = 0; b < blocks; ++b, position += c.block)
    {
        for (int i = 0; i < c.block; ++i)
        {
            const auto x = (float) (0.9 * std::sin (step * (double) (position + i)));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
        }

        audioguard::arm();
        instance.processBlock (buffer, midi);
        const auto counts = audioguard::disarm();

        tally.allocations += counts.allocations;
        tally.locks += counts.locks;
        if (tally.firstCall == nullptr)
            tally.firstCall = counts.firstCall;
        ++tally.blocks;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.block; ++i)
            {
                tally.finite = tally.finite && std::isfinite (buffer.getSample (ch, i));
                tally.peak = juce::jmax (tally.peak, std::abs (buffer.getSample (ch, i)));
            }
    }
    running = false;
    return tally;
}

// The editor in a window of its own, as a host shows it; its timers repaint while the audio runs.
struct EditorWindow
{
    explicit EditorWindow (juce::AudioPluginInstance& instanceToUse)
        : instance (instanceToUse), editor (openHostedEditor (instance))
    {
    }

    ~EditorWindow() { closeHostedEditor (instance, editor); }

    const ScopedXErrorsIgnored ignored; // a bare display lacks the window manager's properties editors ask for
    juce::AudioPluginInstance& instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The message thread while the audio runs: the host moves a few parameters on every pass (they reach the plug-in
// as parameter changes in the next block) and runs the message loop, so an open editor repaints.
void moveParametersUntilDone (juce::AudioPluginInstance& instance, std::atomic<bool>& running)
{
    auto& parameters = instance.getParameters();
    juce::Random random (7);
    while (running)
    {
        for (int k = 0; k < 4; ++k)
            if (auto* parameter = parameters[random.nextInt (parameters.size())];
                parameter != nullptr && ! parameter->getName (64).equalsIgnoreCase ("bypass"))
                parameter->setValue (random.nextFloat());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
}

// Points the guard at the plug-in's library, which the host has loaded from the bundle, by its entry point.
bool countOnlyThePluginsCalls (const juce::File& bundle)
{
    const bool lv2 = bundle.hasFileExtension ("lv2");
    for (const auto& library : bundle.findChildFiles (juce::File::findFiles, true, "*.so"))
        if (void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD))
        {
            const void* entry = dlsym (handle, lv2 ? "lv2_descriptor" : "GetPluginFactory");
            dlclose (handle);
            if (entry != nullptr)
                return audioguard::countOnlyWithinLibraryOf (entry);
        }
    return false;
}

void checkBundle (const char* bundlePath)
{
    const juce::File bundle (bundlePath);
    PluginLoader loader;
    juce::String error;
    ASSERT_TRUE (loader.scan (bundle, error)) << error;

    const bool display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    for (const auto& c : cases())
    {
        if (c.editorOpen && ! display)
        {
            ADD_FAILURE() << "no display for the editor (run under xvfb-run): " << c.describe();
            continue;
        }
        auto instance = loader.create (c.rate, c.block, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_TRUE (countOnlyThePluginsCalls (bundle)) << "the plug-in's library is not loaded";
        instance->setRateAndBufferSizeDetails (c.rate, c.block);
        instance->prepareToPlay (c.rate, c.block);
        {
            std::unique_ptr<EditorWindow> window;
            if (c.editorOpen)
                window = std::make_unique<EditorWindow> (*instance);

            std::atomic<bool> running{ true };
            Tally tally;
            std::thread audio ([&] { tally = processOnAudioThread (*instance, c, running); });
            moveParametersUntilDone (*instance, running);
            audio.join();

            std::cout << "  " << bundle.getFileName() << ", " << c.describe() << ": " << tally.blocks << " blocks, "
                      << tally.allocations << " allocations, " << tally.locks << " locks" << std::endl;
            EXPECT_EQ (tally.allocations, 0)
                << c.describe() << ", first: " << (tally.firstCall ? tally.firstCall : "-");
            EXPECT_TRUE (tally.finite && tally.peak > 0.01f) << c.describe() << ": the output is not the programme";
        }
        instance->releaseResources();
    }
}
} // namespace

TEST (WrapperRealtime, Vst3ProcessCallsNeverAllocate)
{
    checkBundle (CORVANE_VST3_BUNDLE);
}

#if defined(CORVANE_LV2_BUNDLE)
TEST (WrapperRealtime, Lv2ProcessCallsNeverAllocate)
{
    checkBundle (CORVANE_LV2_BUNDLE);
}
#endif
