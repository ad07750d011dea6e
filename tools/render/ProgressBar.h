#pragma once

#include <juce_core/juce_core.h>

// A progress bar on stderr is only for a person watching a terminal.
bool progressBarWanted();

// Redraws the one bar line in place: "[####    ]  42%" and `detail`; at 1.0 the line is ended.
void drawProgressBar (double fraction, const juce::String& detail = {});
