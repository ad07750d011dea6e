#pragma once

#include "OutputFormat.h"
#include "ParameterAssignment.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Everything the command line asked for.
struct RenderOptions
{
    bool demo = false;
    juce::String inputPath, outputPath;                  // outputPath may be empty only with --demo
    juce::String plotPath;                               // --plot FILE.png; empty: no picture
    bool batch = false;                                  // --batch OUTDIR FILE...
    juce::String batchFolder;                            // OUTDIR
    juce::StringArray batchInputs;                       // files and folders, as given
    bool batchPlots = false;                             // --plot in a batch: a picture beside each output
    AudioContainer batchContainer = AudioContainer::wav; // --format in a batch
    std::vector<ParameterAssignment> assignments;
    int blockSize = 512;
    int bits = 0;                     // --bits 16, 24 or 32 (float); 0: the output type's own default
    std::optional<DitherKind> dither; // --dither; none given: TPDF at 16 and 24 bits
    bool json = false;
    bool help = false;
    int presetIndex = -1; // --preset: a factory preset written before the --set values
    bool listPresets = false;
};

// Parses argv (without the program name). On failure returns false and the reason: one line, or for an unknown
// preset a line followed by the factory presets' names.
bool parseRenderOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error);

juce::String renderUsage();
