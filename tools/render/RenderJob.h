#pragma once

#include "RenderCore.h"
#include "RenderOptions.h"
#include "RenderReport.h"

class VelmoraCorvaneProcessor;

// Writes the preset and then the --set values of `options` into the processor; an empty string, or the
// reason one could not be set.
juce::String configureProcessor (VelmoraCorvaneProcessor& processor, const RenderOptions& options);

// One render: an input (a file, or the demo programme) and the files its results go to.
struct RenderJob
{
    bool demo = false;
    juce::File input;                   // not for the demo
    juce::String inputName, outputName; // as the report names them
    juce::File output;                  // the processed audio; none: not written
    juce::File plot;                    // the picture; none: not drawn
    juce::File json;                    // the report as JSON; none: not written
};

struct RenderJobOutcome
{
    juce::String error; // empty when every asked-for file was written
    RenderReport report;
    bool ok() const { return error.isEmpty(); }
};

// Makes the progress callback once the programme's length is known.
using ProgressForLength = std::function<RenderProgress (double seconds)>;

// Checks the outputs, reads the input, renders and measures it, then writes every output through staged
// files, so all of them appear or none does and no input is ever written over.
RenderJobOutcome runRenderJob (VelmoraCorvaneProcessor& processor, const RenderOptions& options, const RenderJob& job,
                               const ProgressForLength& progressFor = {});
