#pragma once

#include "RenderOptions.h"

// Runs the whole command; prints the report on stdout and a one-line error on stderr. Returns the exit code.
int runRenderCommand (const RenderOptions& options);

// Prints the one-line error on stderr and returns the exit code of a run that failed.
int reportFailure (const juce::String& message);
