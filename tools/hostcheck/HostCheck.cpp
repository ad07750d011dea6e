/*
 * Drives a built plug-in through the calls a host makes and compares the answers with the expected
 * identity, parameter table and latency. The bus and parameter checks share one instance; the
 * others that need an instance create their own, so settings changed in one check do not reach the
 * next. Findings go through expect, which prints them and adds to the failure count that run()
 * returns. Where latency is measured the order is fixed: prepare, process a block, pump messages
 * until the new value arrives, then read it. Processing here happens on the calling thread, which
 * is also the one that runs the message loop.
 */
#include "HostCheck.h"

#include "ExpectedIdentity.h"
#include "HostedEditor.h"
#include "ScreenPixels.h"
#include "ui/editor/EditorLayout.h"
#include "ui/kit/Palette.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// Builds a layout with exactly one bus each way, so each set becomes the main bus of its
// direction.
juce::AudioProcessor::BusesLayout layoutOf (Set in, Set out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// LV2 reports latency and applies a restored state only once it has processed a block.
void processOneSilentBlock (juce::AudioPluginInstance& instance, int blockSize)
{
    // Two channels match the plug-in's stereo layout; processing is in place, so the buffer
    // carries the input in and the output back.
    juce::AudioBuffer<float> buffer (2, blockSize);
    // A new AudioBuffer holds uninitialised samples, so without this the block would not be
    // silent.
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}
} // namespace

void prepare (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    // The details are stored first because code run by prepareToPlay may ask the processor for its
    // sample rate and block size.
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);
}

bool pumpMessagesUntil (const std::function<bool()>& done, int boundMs)
{
    // The deadline is fixed once, so time spent inside done() counts against the bound too.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) boundMs;
    // The condition is tested before the clock: a condition that already holds returns without
    // pumping, and one met during the last slice still counts even if the deadline has passed by
    // then.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        // Runs pending messages and timers in 2 ms slices. It has to be called on the message
        // thread, because the callbacks that make done() true are delivered here.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

// Records a finding and carries on, so one run reports all its mismatches instead of stopping at
// the first. The counter is a plain int: call this from the main thread, and let worker threads
// report through their own flags.
void HostCheck::expect (bool ok, const juce::String& what)
{
    // std::endl flushes each line, so the findings up to that point are visible even if the
    // plug-in then brings the process down.
    std::cout << (ok ? "  ok        " : "  MISMATCH  ") << what << std::endl;
    if (! ok)
        ++failures;
}

// Returns null on failure, with the mismatch already counted, so callers simply return without
// reporting again.
std::unique_ptr<juce::AudioPluginInstance> HostCheck::createInstance (double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = loader.create (sampleRate, blockSize, error);
    expect (instance != nullptr, "instance created" + (error.isEmpty() ? juce::String() : " (" + error + ")"));
    return instance;
}

int HostCheck::run()
{
    std::cout << "Format: " << loader.description().pluginFormatName << "\n";
    // Works from the scanned description and needs no instance.
    checkIdentity();

    // Neither check in this scope sets a parameter, so checkParameters still sees the defaults of
    // a fresh instance. If creation fails both are skipped, but the failure is counted.
    if (auto instance = createInstance (48000.0, 512))
    {
        checkBuses (*instance);
        checkParameters (*instance);
    }

    checkProcessing();
    checkStateRoundTrip();
    checkHostBypass();
    checkHostBypassLamp();
    checkEditorSize();

    checkRatesAndBlockSizes();
    checkParametersFromAnotherThread();
    checkStateWhileProcessing();
    checkEditorWhileProcessing();
    checkReleaseAndProcessAgain();
    checkBusLayoutQueries();
    return failures;
}

bool HostCheck::hasDisplayFor (const juce::String& purpose)
{
    // Callers return whenever this yields false; the two branches below differ in whether the
    // absence also counts as a failure.
    if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return true;
    // By hand a missing display is the user's choice; in CI it is a machine without xvfb-run, and the check
    // would go unchecked while the run passed.
    if (juce::SystemStats::getEnvironmentVariable ("CI", {}).equalsIgnoreCase ("true"))
        expect (false, "a display to " + purpose + " (CI is set: install xvfb-run)");
    else
        std::cout << "  skipped   no display to " << purpose << " (run under xvfb-run)\n";
    return false;
}

void HostCheck::checkIdentity()
{
    const auto& d = loader.description();
    std::cout << "Identity\n";
    expect (d.name == expected::name, "name \"" + d.name + "\"");
    expect (d.manufacturerName == expected::vendor, "vendor \"" + d.manufacturerName + "\"");
    // For LV2 the left side makes this line pass whatever the description holds, while the
    // reported value is still printed. The category line works the same way.
    expect (loader.isLv2() || d.version == expected::version, "version \"" + d.version + "\"");
    expect (loader.isLv2() || d.category == expected::vst3Category, "category \"" + d.category + "\"");
    expect (! d.isInstrument, "not an instrument");
    expect (d.numInputChannels == 2 && d.numOutputChannels == 2,
            "channels " + juce::String (d.numInputChannels) + " in, " + juce::String (d.numOutputChannels) + " out");
}

void HostCheck::checkBuses (juce::AudioPluginInstance& instance)
{
    std::cout << "Buses\n";
    expect (instance.getBusCount (true) == 1 && instance.getBusCount (false) == 1, "one input bus and one output bus");
    if (! loader.isLv2())
    {
        expect (instance.getBus (true, 0)->getName() == "Input",
                "input bus \"" + instance.getBus (true, 0)->getName() + "\"");
        expect (instance.getBus (false, 0)->getName() == "Output",
                "output bus \"" + instance.getBus (false, 0)->getName() + "\"");
    }
    expect (instance.getMainBusNumInputChannels() == 2 && instance.getMainBusNumOutputChannels() == 2,
            "stereo by default");
    // checkBusesLayoutSupported only asks; it leaves the instance's current layout as it is.
    expect (instance.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())),
            "stereo in / stereo out accepted");
    expect (! instance.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())), "mono in / mono out refused");
    expect (! instance.acceptsMidi() && ! instance.producesMidi(), "no MIDI");
    // Compared with a small tolerance because 0.1 has no exact binary form. For LV2 the tail is
    // printed but not judged.
    expect (std::abs (instance.getTailLengthSeconds() - 0.1) < 1e-9 || loader.isLv2(),
            "tail " + juce::String (instance.getTailLengthSeconds()) + " s");
}

void HostCheck::checkParameters (juce::AudioPluginInstance& instance)
{
    std::cout << "Parameters\n";
    const auto& params = instance.getParameters();
    // Our own "bypass" is the host's bypass: VST3 flags it, LV2 hosts drive it as the "enabled" control.
    // Neither format adds a switch of its own.
    const int expectedCount = expected::numParameters;
    expect (params.size() == expectedCount, juce::String (params.size()) + " parameters");
    // With a wrong count the names are listed, so a missing or extra parameter can be picked out.
    if (params.size() != expectedCount)
        for (auto* p : params)
            std::cout << "    " << p->getName (64) << "\n";

    auto* hostBypass = instance.getBypassParameter();
    int namedBypass = 0;
    for (auto* p : params)
        namedBypass += p->getName (64) == "Bypass" ? 1 : 0;
    // The bypass must be one of the listed parameters, compared by pointer, and the name count
    // must be exactly one, which catches a second switch added beside the plug-in's own.
    expect (hostBypass != nullptr && params.contains (hostBypass) && hostBypass->getName (64) == "Bypass"
                && namedBypass == 1,
            "one host bypass, \"" + (hostBypass != nullptr ? hostBypass->getName (64) : juce::String ("none")) + "\", "
                + juce::String (namedBypass) + " parameter(s) named Bypass");

    // VST3 keeps our order and numbers the ids; LV2 hosting sorts its list but keeps our ids in the URIs, and
    // shows our "bypass" as its enabled control.
    auto find = [&] (int index) -> juce::AudioProcessorParameter*
    {
        // The table index is the host's index here. An index past a short list gives null, which
        // the loop below reports as not found.
        if (! loader.isLv2())
            return index < params.size() ? params[index] : nullptr;

        // Handled before the search by id, because the host's control stands in for this row.
        if (juce::String (expected::parameter (index).id) == "bypass")
            return hostBypass;

        // The id is available on the hosted parameter type only, hence the cast. The part after
        // the last colon is compared, so "urn:x:mix" would match a row whose id is "mix".
        for (auto* p : params)
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID().fromLastOccurrenceOf (":", false, false) == expected::parameter (index).id)
                    return p;
        return nullptr;
    };

    for (int i = 0; i < expected::numParameters; ++i)
    {
        const auto& e = expected::parameter (i);
        const auto expectedText = expected::defaultText (e);
        auto* p = find (i);
        if (p == nullptr)
        {
            // A missing parameter is one mismatch, and the remaining rows are still checked.
            expect (false, juce::String (e.id) + ": not found");
            continue;
        }

        const auto name = p->getName (256);
        // Two texts are taken: the one for the default value and the one for the value now set. In
        // a fresh instance both have to match the table.
        const auto text = p->getText (p->getDefaultValue(), 256);
        const auto current = p->getCurrentValueAsText();

        bool textOk = text == expectedText && current == expectedText;
        // Replaces the text comparison for continuous LV2 parameters: the number read from the
        // text must lie within 0.001 of the row's default. Discrete ones keep the exact
        // comparison.
        if (loader.isLv2() && ! p->isDiscrete())
            textOk = std::abs (text.getFloatValue() - e.defaultValue) < 1e-3f; // LV2 carries no value texts

        expect (name == e.name && textOk && p->isAutomatable(), juce::String (i + 1).paddedLeft (' ', 2) + " "
                                                                    + juce::String (e.id) + ": \"" + name
                                                                    + "\", default \"" + text + "\"");
    }
}

// Works in whole blocks, so the length is rounded up: 4800 samples in blocks of 512 become 10
// blocks, or 5120 samples.
bool HostCheck::processSine (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bool finite = true;
    float peak = 0.0f;
    // Phase advance per sample in radians, about 0.0576 at 48 kHz.
    const double step = 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = float (0.25 * std::sin (step * (start + i)));
            buffer.setSample (0, i, x);
            // The right channel is the left one inverted, so the channels differ and their sum is
            // zero.
            buffer.setSample (1, i, -x);
        }
        instance.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float y = buffer.getSample (ch, i);
                // Once false this stays false, so a single bad sample anywhere fails the run.
                finite = finite && std::isfinite (y);
                // A NaN compares false and leaves peak unchanged, which is why finite is tracked
                // separately.
                peak = juce::jmax (peak, std::abs (y));
            }
    }
    // The peak spans the whole run, so the silence at the start caused by latency does no harm.
    // The threshold of 0.01 compares with an input peak of 0.25.
    return finite && peak > 0.01f;
}

void HostCheck::checkProcessing()
{
    std::cout << "Processing\n";
    auto instance = createInstance (48000.0, 512);
    if (instance == nullptr)
        return;

    // One instance goes through all twelve combinations, so each pass also tests preparing again
    // after a release.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 64, 512, 4096 })
        {
            prepare (*instance, rate, block);
            processOneSilentBlock (*instance, block);
            // Latency changes reach the host on the message thread.
            pumpMessagesUntil ([&] { return instance->getLatencySamples() == expected::latencyAt (rate); });
            // The wait's result is not used: after a timeout the value read here is the wrong one,
            // and the comparison below reports it with its number.
            const int latency = instance->getLatencySamples();
            // At least four blocks and a tenth of a second: at 48 kHz, blocks of 64 run for 4800
            // samples and blocks of 4096 for 16384.
            const bool ok = processSine (*instance, rate, block, juce::jmax (4 * block, int (rate * 0.1)));
            instance->releaseResources();
            expect (ok && latency == expected::latencyAt (rate),
                    juce::String (rate / 1000.0, 1) + " kHz, blocks of " + juce::String (block) + ": latency "
                        + juce::String (latency) + ", output " + (ok ? "finite" : "NOT finite or silent"));
        }
}

void HostCheck::checkStateRoundTrip()
{
    std::cout << "State\n";
    auto first = createInstance (48000.0, 512);
    auto second = createInstance (48000.0, 512);
    if (first == nullptr || second == nullptr)
        return;

    // Move every parameter away from its default, switches and choices onto one of their steps as hosts do;
    // "preset" goes to "Custom" so the preset watcher keeps still.
    const auto& params = first->getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        // Spreads the values over 0 to 0.99 by index: parameter 1 gets 0.37 and parameter 3 gets
        // 0.11, from 111 modulo 100. Different values make a swapped pair show up.
        auto value = float ((i * 37) % 100) / 100.0f;
        // Snaps to the nearest step: 0.37 with three steps becomes round(0.74) / 2 = 0.5. The
        // lower limit keeps the divisor above zero, and the upper one leaves finely stepped
        // parameters alone.
        if (const int steps = params[i]->getNumSteps(); steps >= 2 && steps <= 16)
            value = std::round (value * float (steps - 1)) / float (steps - 1);
        if (params[i]->getName (64) == "Preset")
            value = 1.0f;
        params[i]->setValueNotifyingHost (value);
    }
    // Processed before saving, so that values a format hands over together with the audio have
    // reached the plug-in.
    processOneSilentBlock (*first, 512);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    expect (saved.getSize() > 0, "state saved (" + juce::String ((int) saved.getSize()) + " bytes)");

    second->setStateInformation (saved.getData(), (int) saved.getSize());
    processOneSilentBlock (*second, 512);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // let the preset watcher tick

    // Hosts keep their own unsnapped copy of a continuous value they set: compare what the plug-in shows (VST3),
    // or allow half a step where the format has no value texts (LV2).
    const float tolerance = 0.01f;
    int differing = 0;
    const auto& restored = second->getParameters();
    for (int i = 0; i < juce::jmin (params.size(), restored.size()); ++i)
        if (loader.isLv2() ? std::abs (params[i]->getValue() - restored[i]->getValue()) > tolerance
                           : params[i]->getCurrentValueAsText() != restored[i]->getCurrentValueAsText())
        {
            std::cout << "    " << params[i]->getName (64) << ": " << params[i]->getCurrentValueAsText() << " vs "
                      << restored[i]->getCurrentValueAsText() << "\n";
            ++differing;
        }
    // Counted over the shorter of the two lists, with each difference printed above, so one
    // finding covers all parameters.
    expect (differing == 0, "restored into a second instance: " + juce::String (differing) + " parameters differ");

    // A byte comparison also covers state that has no parameter. It relies on the plug-in writing
    // equal settings as equal bytes.
    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    expect (resaved == saved, "the second instance saves the same state (parameters, A/B slots, view)");
}

namespace
{
// A deterministic test programme: noise and a 997 Hz tone, loud enough for every stage to act.
float programmeSample (int channel, long n)
{
    // The value depends on n and channel alone, with no running generator, so checkHostBypass can
    // recompute any earlier input sample instead of storing it. The arithmetic wraps, and the cast
    // keeps the low 32 bits.
    const auto hash = (std::uint32_t) (n * 2654435761u + (std::uint32_t) channel * 40503u);
    // Sixteen bits of the hash are mapped to -1 up to just below 1: 0 gives -1 and 0x8000 gives 0.
    const float noise = float ((hash >> 8) & 0xffff) / 32768.0f - 1.0f;
    // The sum stays within 0.9 in magnitude. The angle per sample is fixed, so the tone's pitch
    // rises with the sample rate, and channel shifts its phase by one radian.
    return 0.5f * noise + 0.4f * (float) std::sin (0.13 * double (n) + channel);
}
} // namespace

void HostCheck::checkHostBypass()
{
    std::cout << "Host bypass\n";
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 64, 4096 })
        {
            auto bypassed = createInstance (rate, block);
            auto reference = createInstance (rate, block);
            if (bypassed == nullptr || reference == nullptr || bypassed->getBypassParameter() == nullptr)
                return;

            // Both instances get the same preparation and the same silent block, so they start
            // from equal histories and any later difference comes from the bypass.
            for (auto* instance : { bypassed.get(), reference.get() })
            {
                prepare (*instance, rate, block);
                processOneSilentBlock (*instance, block);
            }
            pumpMessagesUntil ([&] { return bypassed->getLatencySamples() == expected::latencyAt (rate); });
            const int latency = bypassed->getLatencySamples();

            // Bypass on for the first part, off for the second; block-aligned so the switch falls on a boundary.
            const int partLength = ((juce::jmax (4 * latency, 2 * block, 4096) + block - 1) / block) * block;
            juce::AudioBuffer<float> storage (2, block), referenceStorage (2, block);
            juce::MidiBuffer midi;
            long delayedMismatches = 0, processedMismatches = 0, processedDiffering = 0;

            bypassed->getBypassParameter()->setValueNotifyingHost (1.0f);
            // At 48 kHz the latency is 224, so blocks of 64 give parts of 4096 samples and blocks
            // of 4096 give parts of 8192. Since a part is a multiple of the block, start hits
            // partLength exactly.
            for (long start = 0; start < 2 * partLength; start += block)
            {
                if (start == partLength)
                    bypassed->getBypassParameter()->setValueNotifyingHost (0.0f);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        storage.setSample (ch, i, programmeSample (ch, start + i));
                // Copied before processing, because processBlock overwrites its input. The flag
                // lets the copy reuse the memory already allocated.
                referenceStorage.makeCopyOf (storage, true);
                bypassed->processBlock (storage, midi);
                reference->processBlock (referenceStorage, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                    {
                        const long n = start + i;
                        const float out = storage.getSample (ch, i);
                        // Exact equality is wanted: with a latency of 224, output 224 must be
                        // input 0, and the 224 samples before it must be zero.
                        if (n < partLength)
                            delayedMismatches += out != (n >= latency ? programmeSample (ch, n - latency) : 0.0f);
                        else
                        {
                            // Compared from the first sample after the switch, so a fade from the
                            // bypassed to the processed signal would count as mismatches. It also
                            // requires the plug-in to have kept processing internally while
                            // bypassed.
                            processedMismatches += out != referenceStorage.getSample (ch, i);
                            // Proves that processing changes the signal; if it did not, agreeing
                            // with the reference would say nothing. The index stays positive
                            // because a part is at least four latencies long.
                            processedDiffering += out != programmeSample (ch, n - latency);
                        }
                    }
            }

            expect (delayedMismatches == 0 && processedMismatches == 0 && processedDiffering > 0,
                    juce::String (rate / 1000.0, 1) + " kHz, blocks of " + juce::String (block)
                        + ": bypassed output is the input " + juce::String (latency) + " samples late ("
                        + juce::String (delayedMismatches) + " samples differ), then processed again ("
                        + juce::String (processedMismatches) + " differ from an instance never bypassed)");
        }

    // The bypass value goes into the saved state and comes back from it.
    auto first = createInstance (48000.0, 512);
    auto second = createInstance (48000.0, 512);
    if (first == nullptr || second == nullptr || first->getBypassParameter() == nullptr)
        return;
    // Only the first instance is switched; the second can learn of it through the saved state
    // alone.
    first->getBypassParameter()->setValueNotifyingHost (1.0f);
    processOneSilentBlock (*first, 512);
    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    processOneSilentBlock (*second, 512);
    expect (second->getBypassParameter() != nullptr && second->getBypassParameter()->getValue() >= 0.5f,
            "bypass on survives a state round trip");
}

void HostCheck::checkHostBypassLamp()
{
    if (! loader.isLv2())
        return;
    std::cout << "Host bypass lamp\n";
    if (! hasDisplayFor ("show the LV2 editor on"))
        return;

    auto instance = createInstance (48000.0, 512);
    if (instance == nullptr || instance->getBypassParameter() == nullptr)
        return;
    prepare (*instance, 48000.0, 512);
    processOneSilentBlock (*instance, 512);
    // Declared before the editor, so it is destroyed after it and covers the editor's whole
    // lifetime.
    const ScopedXErrorsIgnored ignored;
    auto editor = openHostedEditor (*instance);
    expect (editor != nullptr, "the LV2 editor opens");
    if (editor == nullptr)
        return;

    // The top bar, right of the brand panel: BYPASS is the only control there that lights in the accent colour
    // (the editor's accent is sage).
    using namespace editorlayout;
    // Built from the compact width, so the count relies on the editor being shown at that size.
    const juce::Rectangle<int> topBar (contentLeft, topBarY, contentWidth (compactWidth), topBarHeight);
    const auto litPixels = [&]
    {
        // A block runs before each count so that the plug-in sees the control's latest value
        // before the screen is read.
        processOneSilentBlock (*instance, 512);
        // A failed reading becomes -1, which satisfies neither the dark test, with its lower limit
        // of zero, nor the lit one.
        return countShownPixels (*editor, topBar, velui::sage).value_or (-1);
    };
    // Lit, BYPASS's 86 x 32 fill is nearly all accent.
    constexpr int kLitAtLeast = 2000, kDarkAtMost = 100;

    // Goes through both states twice, so a lamp that lights once and then sticks is caught. The
    // fill has 2752 pixels; counts between 100 and 2000 belong to neither state and keep the wait
    // going.
    for (const bool enabled : { false, true, false, true })
    {
        // The host's bypass control is LV2's "enabled" port, inverted.
        instance->getBypassParameter()->setValueNotifyingHost (enabled ? 0.0f : 1.0f);
        const bool settled = pumpMessagesUntil (
            [&]
            {
                const int lit = litPixels();
                return enabled ? (lit >= 0 && lit <= kDarkAtMost) : lit >= kLitAtLeast;
            });
        // The printed count is a new reading taken after the wait, so it can differ from the one
        // that ended it.
        expect (settled, juce::String ("enabled ") + (enabled ? "1" : "0") + ": BYPASS " + (enabled ? "dark" : "lit")
                             + " (" + juce::String (litPixels()) + " accent pixels in the top bar)");
    }
    closeHostedEditor (*instance, editor);
    // Gives messages left over from closing the window time to run while the instance still
    // exists.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
