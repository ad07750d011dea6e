// Opening and closing the editor while audio runs on another thread leaves the processor as it was.
#include "EditorTestSupport.h"
#include "support/HostSimulation.h"

#include <atomic>
#include <thread>

namespace
{

juce::String stateWithoutView (VelmoraCorvaneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};
    xml->removeAttribute ("uiExpanded");
    return xml->toString();
}

} // namespace

TEST (EditorLifetime, HundredOpenCloseCyclesWhileAudioRuns)
{
    VelmoraCorvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    const auto before = stateWithoutView (processor);
    const auto desktopComponents = juce::Desktop::getInstance().getNumComponents();
    ASSERT_TRUE (before.isNotEmpty());

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (7);

            while (running)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.2f - 1.1f);
                processor.processBlock (buffer, midi);
                ++blocks;
            }
        });

    for (int i = 0; i < 100; ++i)
    {
        hostsim::EditorWindow editor (processor);
        ASSERT_NE (dynamic_cast<VelmoraCorvaneEditor*> (editor.get()), nullptr);
        auto& e = static_cast<VelmoraCorvaneEditor&> (*editor.get());

        if (i % 10 == 3)
            e.setDetailView (! e.isDetailView());
        e.refreshDisplay();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        if (i % 25 == 0)
            velui::renderSnapshot (e, e.getWidth(), e.getHeight());
    }

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopComponents);
    EXPECT_EQ (stateWithoutView (processor), before);
}

// Two plug-ins with their editors open at once share the compiled-in typefaces: opening and closing them in
// interleaved orders leaves every editor that is still open drawing its text (under AddressSanitizer in the
// test command, any use of a freed typeface also fails here). Steps: 'P'/'p' makes / destroys processor n,
// 'E'/'e' opens / closes its editor; after each step every open editor paints.
TEST (EditorLifetime, TwoInstancesShareTheTypefacesInAnyOrder)
{
    const char* const orders[] = {
        "P0 E0 P1 E1 e0 p0 e1 p1", // the first closes first
        "P0 E0 P1 E1 e1 p1 e0 p0", // the last closes first
        "P0 P1 E1 E0 e1 E1 e0 p0 e1 p1",
        "P0 E0 e0 P1 E1 E0 e1 p1 e0 p0", // one processor gone while the other's editor is open
    };
    for (const char* order : orders)
    {
        SCOPED_TRACE (order);
        std::unique_ptr<VelmoraCorvaneProcessor> processors[2];
        std::unique_ptr<hostsim::EditorWindow> editors[2];
        juce::StringArray steps;
        steps.addTokens (order, " ", {});
        for (const auto& step : steps)
        {
            const int n = step.getLastCharacter() - '0';
            switch (step[0])
            {
            case 'P': processors[n] = std::make_unique<VelmoraCorvaneProcessor>(); break;
            case 'E': editors[n] = std::make_unique<hostsim::EditorWindow> (*processors[n]); break;
            case 'e': editors[n].reset(); break;
            case 'p': processors[n].reset(); break;
            default: FAIL() << step;
            }
            for (auto& editor : editors)
                if (editor != nullptr)
                {
                    // The brand panel's wordmark, in the typeface's paper on sage.
                    const auto image = editor->get()->createComponentSnapshot ({ 0, 0, 236, 80 });
                    EXPECT_GT (uitest::countPixels (image, { 22, 20, 180, 34 }, velui::paper, 40), 150)
                        << "after " << step;
                }
        }
    }
}
