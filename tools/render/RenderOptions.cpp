/*
 * Turns the command line into filled options, or into the reason it was refused. Arguments are
 * looked up in one table of rules; a rule either switches a flag on or hands the next argument to
 * a small reader that checks and stores it. Arguments without a rule are set aside, because their
 * meaning depends on the mode, and are placed last, when mode, word length, dither and batch type
 * are known. The first refusal ends the parse, so the options may then be half filled.
 */
#include "RenderOptions.h"

#include "PresetOption.h"

namespace
{
bool parseBlockSize (const juce::String& text, int& blockSize)
{
    const auto t = text.trim();
    // Nine characters at most keep the number inside an int: 999999999 is below 2147483647. Signs
    // pass here so that -5 is read as a number and then refused by readBlockSize for being under
    // 1.
    if (t.isEmpty() || ! t.containsOnly ("0123456789-+") || t.length() > 9)
        return false;
    blockSize = t.getIntValue();
    return true;
}

bool outputFormatFits (const RenderOptions& o, AudioContainer container, juce::String& error)
{
    OutputFormat format;
    // Only the verdict is kept; runRenderJob chooses the format again when it renders. Asking here
    // refuses an impossible combination before any audio is read. On success this also empties the
    // error.
    error = chooseOutputFormat (container, o.bits, o.dither, format);
    return error.isEmpty();
}

// What an option with a value makes of it; false, and the reason, when the value is refused.
using ReadValue = bool (*) (RenderOptions&, const juce::String& value, juce::String& error);

// Stores the text as given and cannot refuse it; the unnamed error parameter is there to fit
// ReadValue.
bool readBatchFolder (RenderOptions& o, const juce::String& value, juce::String&)
{
    o.batchFolder = value;
    return true;
}

bool readPlotPath (RenderOptions& o, const juce::String& value, juce::String&)
{
    o.plotPath = value;
    return true;
}

bool readPreset (RenderOptions& o, const juce::String& value, juce::String& error)
{
    // A negative index is also how the options say that no preset was asked for, so an unknown
    // name has to end the parse here or it would pass for the default.
    o.presetIndex = findPresetOption (value);
    if (o.presetIndex < 0)
    {
        // The list's trailing line break is trimmed because main ends the message with its own.
        error = "unknown preset \"" + value + "\"; the factory presets are:\n" + factoryPresetList().trimEnd();
        return false;
    }
    return true;
}

bool readAssignment (RenderOptions& o, const juce::String& value, juce::String& error)
{
    ParameterAssignment assignment;
    if (! parseAssignment (value, assignment))
    {
        error = "--set expects ID=VALUE, got \"" + value + "\"";
        return false;
    }
    // Repeated --set options pile up in command-line order, and configureProcessor applies them in
    // that order, so for a repeated id the last value is written last.
    o.assignments.push_back (assignment);
    return true;
}

bool readBlockSize (RenderOptions& o, const juce::String& value, juce::String& error)
{
    if (! parseBlockSize (value, o.blockSize) || o.blockSize < 1)
    {
        error = "block size must be a whole number of at least 1, got \"" + value + "\"";
        return false;
    }
    return true;
}

bool readBits (RenderOptions& o, const juce::String& value, juce::String& error)
{
    // Compared as text, so "24.0" or "024" is refused, and 0 can never be typed: it keeps its
    // meaning of the output type's own default.
    if (value != "16" && value != "24" && value != "32")
    {
        error = "--bits must be 16, 24 or 32, got \"" + value + "\"";
        return false;
    }
    o.bits = value.getIntValue();
    return true;
}

bool readDither (RenderOptions& o, const juce::String& value, juce::String& error)
{
    // Left unset until parseDitherName succeeds, so it must not be read on the refusing path. The
    // optional in the options stays empty without --dither, which keeps "not given" apart from a
    // chosen kind.
    DitherKind kind;
    if (! parseDitherName (value, kind))
    {
        error = "--dither must be tpdf, shaped or off, got \"" + value + "\"";
        return false;
    }
    o.dither = kind;
    return true;
}

bool readFormat (RenderOptions& o, const juce::String& value, juce::String& error)
{
    // Reliable even when --format stands before --batch, because parseRenderOptions settles the
    // batch flag before it reads the first option.
    if (! o.batch)
    {
        error = "--format is for --batch; a single render takes the type from OUT's extension";
        return false;
    }
    if (! parseContainerName (value, o.batchContainer))
    {
        error = "--format must be wav, aiff or flac, got \"" + value + "\"";
        return false;
    }
    return true;
}

// Whether an option reads the argument after it as its value.
enum class Takes
{
    nothing,
    value,
    // A batch names each picture after its input, so there --plot is a switch.
    valueOutsideBatch
};

// Every option the renderer knows: one without a value switches its flag on, one with a value reads it.
struct OptionRule
{
    const char* name;
    Takes takes;
    // Must be set for Takes::nothing and Takes::valueOutsideBatch; the parser uses it without a
    // null check.
    bool RenderOptions::*flag;
    // Must be set for Takes::value and Takes::valueOutsideBatch, and is likewise called unchecked.
    // --plot is the one rule that needs both members.
    ReadValue read;
};

// clang-format off
const OptionRule optionRules[] = {
    { "--help",         Takes::nothing,           &RenderOptions::help,        nullptr },
    { "-h",             Takes::nothing,           &RenderOptions::help,        nullptr },
    { "--demo",         Takes::nothing,           &RenderOptions::demo,        nullptr },
    { "--json",         Takes::nothing,           &RenderOptions::json,        nullptr },
    { "--list-presets", Takes::nothing,           &RenderOptions::listPresets, nullptr },
    { "--batch",        Takes::value,             nullptr,                     readBatchFolder },
    { "--plot",         Takes::valueOutsideBatch, &RenderOptions::batchPlots,  readPlotPath },
    { "--preset",       Takes::value,             nullptr,                     readPreset },
    { "--set",          Takes::value,             nullptr,                     readAssignment },
    { "--block",        Takes::value,             nullptr,                     readBlockSize },
    { "--bits",         Takes::value,             nullptr,                     readBits },
    { "--dither",       Takes::value,             nullptr,                     readDither },
    { "--format",       Takes::value,             nullptr,                     readFormat },
};
// clang-format on

const OptionRule* findOptionRule (const juce::String& argument)
{
    // The whole argument has to match, letter case included, so "--Plot" or "--plot=a.png" finds
    // no rule.
    for (const auto& rule : optionRules)
        if (argument == rule.name)
            return &rule;
    return nullptr;
}

// The arguments without an option: IN and OUT, --demo's optional OUT, or --batch's inputs; then whether the
// output's type can hold the word length and dither asked for.
bool placePositionals (const juce::StringArray& positional, RenderOptions& o, juce::String& error)
{
    // Help and the preset list need no files, so the positionals are not judged at all.
    if (o.help || o.listPresets)
        return true;
    if (o.batch)
    {
        if (o.demo)
        {
            error = "--demo and --batch cannot be combined";
            return false;
        }
        if (positional.isEmpty())
        {
            error = "--batch needs OUTDIR and at least one input file or folder";
            return false;
        }
        // Kept as given; files and folders are not told apart or looked up here.
        o.batchInputs = positional;
        return outputFormatFits (o, o.batchContainer, error);
    }
    if (o.demo)
    {
        if (positional.size() > 1)
        {
            error = "--demo takes at most one file, the output";
            return false;
        }
        // With no positional, JUCE's StringArray returns an empty string for index 0, which here
        // means that no audio is written; the format check is then skipped, as there is no path to
        // take a type from.
        o.outputPath = positional[0];
        return o.outputPath.isEmpty() || outputFormatFits (o, containerForPath (o.outputPath), error);
    }
    if (positional.size() != 2)
    {
        error = "expected an input and an output file (see --help)";
        return false;
    }
    o.inputPath = positional[0];
    o.outputPath = positional[1];
    return outputFormatFits (o, containerForPath (o.outputPath), error);
}
} // namespace

// The option names are written out here and again in optionRules, so an option added to one needs
// adding to the other. main prints this text itself when there are no arguments.
juce::String renderUsage()
{
    return "usage: corvane-render IN OUT [--plot FILE.png] [--preset NAME] [--set ID=VALUE]... [--block N]\n"
           "                      [--bits 16|24|32] [--dither tpdf|shaped|off] [--json]\n"
           "       corvane-render --demo [OUT] [--plot FILE.png] [options as above]\n"
           "       corvane-render --batch OUTDIR FILE|FOLDER... [--format wav|aiff|flac] [--plot] [--json]\n"
           "                      [options as above]\n"
           "       corvane-render --list-presets\n"
           "Runs the Corvane processor over IN (WAV, AIFF or FLAC, mono or stereo, any rate) and writes\n"
           "OUT in stereo, time-aligned with IN. OUT is never IN itself. OUT's extension picks the type:\n"
           ".flac FLAC, .aif or .aiff AIFF, anything else WAV. --bits sets the word length: 32 is float\n"
           "(WAV only, and WAV's default), 16 and 24 are integers (24 is AIFF's and FLAC's default).\n"
           "Integer output is dithered: TPDF by default, --dither shaped for noise-shaped dither (44.1 kHz\n"
           "and up), --dither off for plain rounding. The dither is the same on every run.\n"
           "--set takes a parameter id and a value in the parameter's units (a choice by index or by\n"
           "its text). Prints loudness, peaks, the largest gain reduction of each stage and the clip\n"
           "lamps; --json prints them as one JSON object. --plot draws the whole programme into a\n"
           "1600 x 900 PNG: loudness in and out, the output's peaks against the ceiling, each stage's\n"
           "gain change and the report's figures.\n"
           "--preset chooses a factory preset by name (letter case aside) or index before the --set\n"
           "values apply; --list-presets prints the twelve.\n"
           "--batch renders every FILE, and the audio files in every FOLDER, with the same settings,\n"
           "two at a time, into OUTDIR under the input's name: NAME.wav (NAME.aiff or NAME.flac with\n"
           "--format), with --plot NAME.png, with --json NAME.json. It ends with one summary row per\n"
           "file. A file that fails is reported in its row and the others go on; the exit status is 1\n"
           "when any failed. OUTDIR must not be a folder that holds an input.\n"
           "Ctrl-C (or SIGTERM) stops a render or batch: unfinished files are removed, finished ones stay.\n";
}

bool parseRenderOptions (const juce::StringArray& args, RenderOptions& o, juce::String& error)
{
    // Known before the options are read: in a batch --plot is a switch, wherever --batch stands on the line.
    o.batch = args.contains ("--batch");

    juce::StringArray positional;
    // An option with a value moves the index a second time, so its value is not looked up as an
    // option. In "--block 256 in.wav out.wav" index 0 is the option, 1 its value, and the loop
    // goes on at 2.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto* rule = findOptionRule (a);
        if (rule == nullptr)
        {
            // Two dashes mark an option; an unmatched argument with a single dash, such as
            // "-take.wav", counts as a file name.
            if (a.startsWith ("--"))
            {
                error = "unknown option " + a;
                return false;
            }
            positional.add (a);
        }
        else if (rule->takes == Takes::nothing || (rule->takes == Takes::valueOutsideBatch && o.batch))
            o.*(rule->flag) = true;
        else if (i + 1 >= args.size())
        {
            error = a + " needs a value";
            return false;
        }
        else if (! rule->read (o, args[++i], error))
            return false;
    }
    // Waits for the whole line, since --bits, --dither or --format may follow the files they are
    // checked against.
    return placePositionals (positional, o, error);
}
