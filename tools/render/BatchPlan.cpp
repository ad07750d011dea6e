/*
 * Turns the batch arguments into a list of render jobs and refuses the batch at the first conflict
 * it finds. It resolves the output folder, expands input folders into files, collects the
 * identities of the inputs, and then checks each planned output against them. Creating the output
 * folder comes last, so a refusal leaves the disk untouched.
 */
#include "BatchPlan.h"

#include "FileIdentity.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <set>

namespace
{
// How a file is named in the summary: relative to where the command ran, unless it lies above it.
juce::String displayName (const juce::File& file, const juce::File& workingFolder)
{
    // Run from /work, the file /work/in/a.wav is shown as in/a.wav, while /music/a.wav would begin
    // with ".." and is shown in full.
    const auto relative = file.getRelativePathFrom (workingFolder);
    return relative.startsWith ("..") ? file.getFullPathName() : relative;
}

// The files of `folder` the renderer can read, by name; hidden files and subfolders are left out.
juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The FLAC pattern is added by hand, so finding such files does not depend on the formats JUCE
    // was built with.
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                        formats.getWildcardForAllFormats() + ";*.flac");
    // Sorted so that the order of the jobs does not depend on how the file system lists the
    // folder.
    files.sort();
    return files;
}
} // namespace

juce::String planBatch (const RenderOptions& o, const juce::File& workingFolder, BatchPlan& plan)
{
    // An absolute path is taken as it stands; a relative one starts at the working folder. The
    // same holds for the inputs below.
    plan.outputFolder = workingFolder.getChildFile (o.batchFolder);
    const auto& out = plan.outputFolder;
    if (out.existsAsFile())
        return "OUTDIR is a file, not a folder: " + out.getFullPathName();
    if (! out.isDirectory() && ! out.getParentDirectory().isDirectory())
        return "the folder OUTDIR would go in does not exist: " + out.getParentDirectory().getFullPathName();

    juce::Array<juce::File> inputs;
    for (const auto& argument : o.batchInputs)
    {
        const auto file = workingFolder.getChildFile (argument);
        if (! file.isDirectory())
            inputs.add (file); // a missing or unreadable file gets its own error row
        else if (const auto found = audioFilesIn (file); ! found.isEmpty())
            inputs.addArray (found);
        else
            return "no audio files in the folder " + file.getFullPathName();
    }
    if (inputs.isEmpty())
        return "no input files to render";

    // Outputs are only ever written into OUTDIR, so an input outside it is never written over.
    const auto outIdentity = identityOf (out);
    std::set<FileIdentity> inputIdentities;
    for (const auto& input : inputs)
    {
        // Folders are compared by identity, so another spelling or a symlink to the same folder is
        // caught. An output folder that does not exist yet has no identity, and the test is
        // skipped.
        if (outIdentity && identityOf (input.getParentDirectory()) == outIdentity)
            return "OUTDIR " + out.getFullPathName() + " holds the input " + input.getFileName()
                   + "; choose a folder without inputs";
        if (const auto id = identityOf (input))
            inputIdentities.insert (*id);
    }

    const auto extension = containerExtension (o.batchContainer);
    std::map<juce::String, juce::File> byName; // lower-case output name -> the input it belongs to
    for (const auto& input : inputs)
    {
        const auto stem = input.getFileNameWithoutExtension();
        // Keyed in lower case because some file systems ignore case: Take.wav and take.aiff would
        // land on one output there. When the name is taken, emplace keeps the earlier input, which
        // the messages below need.
        const auto [previous, fresh] = byName.emplace (stem.toLowerCase(), input);
        // This happens, for example, when a file is named along with the folder that holds it.
        if (! fresh && isSameFile (previous->second, input))
            return displayName (input, workingFolder) + " is given twice";
        if (! fresh)
            return displayName (previous->second, workingFolder) + " and " + displayName (input, workingFolder)
                   + " would both be written as " + stem + extension + " in OUTDIR; rename one of them";

        RenderJob job;
        job.input = input;
        job.inputName = displayName (input, workingFolder);
        job.output = out.getChildFile (stem + extension);
        job.outputName = displayName (job.output, workingFolder);
        if (o.batchPlots)
            job.plot = out.getChildFile (stem + ".png");
        if (o.json)
            job.json = out.getChildFile (stem + ".json");
        // A link inside OUTDIR can lead to an input stored elsewhere, which the folder test above
        // does not see. A target that does not exist yet has no identity and passes.
        for (const auto& target : { job.output, job.plot, job.json })
            if (const auto id = identityOf (target); id && inputIdentities.count (*id) > 0)
                return target.getFullPathName() + " is an input file itself; the input is never overwritten";
        // A later input may still cause a refusal, so the plan is complete only when the returned
        // string is empty.
        plan.jobs.push_back (job);
    }

    if (! out.isDirectory() && out.createDirectory().failed())
        return "cannot create OUTDIR " + out.getFullPathName();
    return {};
}
