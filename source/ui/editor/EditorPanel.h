#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A painted part of the editor that owns its area: the readouts, the stage cards, the Auto Level panel and the
// signal flow. Its painter draws in the panel's own coordinates from the editor's published figures. Presses
// pass through to the editor, as over any painted part.
class EditorPanel : public juce::Component
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    explicit EditorPanel (Painter painterToUse) : painter (std::move (painterToUse))
    {
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        if (painter)
            painter (g);
    }

private:
    Painter painter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
