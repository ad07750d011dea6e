#pragma once

#include "RenderJob.h"

#include <vector>

// The table a batch ends with: one row per input in the order rendered (file, integrated loudness in and
// out, true peak out, largest limiter reduction, and "ok" or the error), then a count.
juce::String formatBatchSummary (const std::vector<RenderJob>& jobs, const std::vector<RenderJobOutcome>& outcomes);
