/*
 * Gives each output a temporary in its target's own folder, which commit() moves over the target
 * once the content is complete.
 */
#include "StagedFile.h"

namespace
{
juce::File temporaryBeside (const juce::File& target)
{
    // The random number keeps runs writing the same target at once apart; should the name exist
    // already, another is chosen.
    const auto prefix = "." + target.getFileName() + ".corvane-"
                        + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return target.getParentDirectory().getNonexistentChildFile (prefix, ".part", false);
}
} // namespace

StagedFile::StagedFile (const juce::File& target) : targetFile (target), staging (target, temporaryBeside (target)) {}

juce::String StagedFile::commit()
{
    // Checked first, so that an output never written is not reported as a failed move.
    if (! staging.getFile().existsAsFile())
        return "nothing was written for " + targetFile.getFullPathName();
    if (! staging.overwriteTargetFileWithTemporary())
        return "cannot move the finished output into place: " + targetFile.getFullPathName();
    return {};
}

juce::String outputPathProblem (const juce::File& file)
{
    if (file.isDirectory())
        return "output is a directory: " + file.getFullPathName();
    if (! file.getParentDirectory().isDirectory())
        return "output folder does not exist: " + file.getParentDirectory().getFullPathName();
    return {};
}
