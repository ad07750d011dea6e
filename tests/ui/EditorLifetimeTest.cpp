// Opening and closing the editor while audio runs on another thread leaves the processor as it was.
#include "EditorTestSupport.h"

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

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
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
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<VelmoraCorvaneEditor*> (editor.get()), nullptr);
        auto& e = static_cast<VelmoraCorvaneEditor&> (*editor);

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
