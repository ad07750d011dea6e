#pragma once

#include <juce_core/juce_core.h>

// A progress bar on stderr is only for a person watching a terminal (on Windows, a console).
bool progressBarWanted();

// The text that redraws the bar line in place: a carriage return, "[####    ]  42%" and `detail`, spaces over
// whatever is left of a longer previous line (`previousLength`, updated), and a line end at 1.0. Only a carriage
// return moves the cursor, so a console that shows escape codes raw draws it as cleanly as a terminal.
juce::String progressBarLine (double fraction, const juce::String& detail, int& previousLength);

// Draws progressBarLine on stderr.
void drawProgressBar (double fraction, const juce::String& detail = {});
