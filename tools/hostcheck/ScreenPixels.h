#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// What the display shows of an on-screen component: its window as the X server has it, windows of other
// programs and plug-ins embedded in it included. Linux only; nothing elsewhere, or when there is no display.
// Counts the pixels of `colour` (within a small tolerance) in `area`, in the component's coordinates.
std::optional<int> countShownPixels (juce::Component& onScreen, juce::Rectangle<int> area, juce::Colour colour);

// While alive, an X error is passed over instead of ending the program, Xlib's default. Hosts keep such a handler
// around plug-in windows: an LV2 editor's toolkit asks the server for window-manager properties that a bare
// display (Xvfb) never made.
class ScopedXErrorsIgnored
{
public:
    ScopedXErrorsIgnored();
    ~ScopedXErrorsIgnored();
    ScopedXErrorsIgnored (const ScopedXErrorsIgnored&) = delete;
    ScopedXErrorsIgnored& operator= (const ScopedXErrorsIgnored&) = delete;

private:
    void* previous = nullptr;
};
