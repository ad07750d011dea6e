#include "HostedEditor.h"

#include <atomic>

namespace
{
// Long enough for the rounds between host and plug-in that size an embedded editor, on a loaded machine.
constexpr int kOpenSettleMs = 300;
// Long enough for the X server's answers to the editor's last changes to arrive and be handled.
constexpr int kCloseSettleMs = 50;
// The most the marker may take to come round; it takes a few milliseconds on a loaded machine.
constexpr juce::uint32 kDrainBoundMs = 2000;

// Runs the message loop until a call posted now has been delivered: the queue is first in, first out, so every
// call posted before it has run too.
void deliverPendingCalls()
{
    auto* messages = juce::MessageManager::getInstance();
    messages->runDispatchLoopUntil (kCloseSettleMs);
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    const auto end = juce::Time::getMillisecondCounter() + kDrainBoundMs;
    while (! *delivered && juce::Time::getMillisecondCounter() < end)
        messages->runDispatchLoopUntil (1);
}
} // namespace

std::unique_ptr<juce::AudioProcessorEditor> openHostedEditor (juce::AudioProcessor& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (kOpenSettleMs);
    return editor;
}

void closeHostedEditor (juce::AudioProcessor& instance, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    if (editor == nullptr)
        return;
    deliverPendingCalls();
    instance.editorBeingDeleted (editor.get());
    editor.reset();
}
