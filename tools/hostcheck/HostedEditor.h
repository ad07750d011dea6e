#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A plug-in's editor in a window of its own, opened and closed the way a host's plug-in window does it, and safely
// for the framework's hosting side: its embedding component on Linux answers a resize of the embedded window with
// an asynchronous call that holds a raw pointer to itself, and deleted while such a call waits, the call runs on
// freed memory. An embedded editor settles its size over a few rounds of messages between the two sides (the
// host's scale, the plug-in's answer), so the window is closed only after those rounds and after every call
// posted before the close has been delivered.

// Creates the editor, shows it at the screen's top left and runs the messages while it settles. Null when the
// instance has no editor.
std::unique_ptr<juce::AudioProcessorEditor> openHostedEditor (juce::AudioProcessor& instance);

// Delivers the waiting calls, tells the processor and deletes the editor. Does nothing when `editor` is null.
void closeHostedEditor (juce::AudioProcessor& instance, std::unique_ptr<juce::AudioProcessorEditor>& editor);
