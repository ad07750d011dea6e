#pragma once

#include "RenderJob.h"

#include <vector>

// The files of a batch and where each one's results go, checked before anything is rendered.
struct BatchPlan
{
    juce::File outputFolder;
    std::vector<RenderJob> jobs; // in the order given, a folder's files by name
};

// Lists the inputs (the audio files of a folder, not its subfolders), names each one's outputs after it
// in OUTDIR and creates OUTDIR if its parent exists. Refuses the whole batch, with nothing written, when
// there is no input, when OUTDIR holds an input, or when two inputs would write the same output. Returns
// an empty string, or the one-line reason.
juce::String planBatch (const RenderOptions& options, const juce::File& workingFolder, BatchPlan& plan);
