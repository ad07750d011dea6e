#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velui
{

// The bar across the top: [leading] A B COPY [size]   status text or badge   [trailing] DETAIL.
// The owner supplies the side components (preset box, bypass toggle) and the buttons' onClick actions.
class TopBar : public juce::Component
{
public:
    TopBar();

    juce::TextButton aButton{ "A" };
    juce::TextButton bButton{ "B" };
    juce::TextButton copyButton{ "COPY" };
    juce::TextButton detailButton{ "DETAIL" };

    // Each adds the component (owned elsewhere) as a visible child and lays the bar out again.
    void setLeading (juce::Component& component);
    void setTrailing (juce::Component& component);
    void setSizeControl (juce::Component& component);

    // Stores the status; the caller repaints the bar. Emphasised text sits in an accent badge.
    void setStatus (const juce::String& text, bool emphasised);
    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isStatusEmphasised() const noexcept { return statusEmphasised; }

    // Lights A for 0 and B for 1, without notifications.
    void setActiveSlot (int slot);

    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }
    // The filled badge for the current emphasised status (empty when there is none).
    juce::Rectangle<float> getBadgeArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font statusFont() const;

    juce::Component* leading = nullptr;
    juce::Component* trailing = nullptr;
    juce::Component* sizeControl = nullptr;
    juce::String statusText;
    bool statusEmphasised = false;
    juce::Rectangle<int> statusArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace velui
