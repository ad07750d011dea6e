#pragma once

#include "RenderOptions.h"

// Runs --batch: checks the plan, renders two files at a time, each with a processor of its own set up the
// same way, with one progress bar on stderr, then prints the summary on stdout. Returns 0 when every file
// was rendered, 1 when any failed or the batch was refused.
int runBatchCommand (const RenderOptions& options);
