#pragma once

#include <juce_core/juce_core.h>

// One output written under a temporary name beside its target and moved into place only when complete,
// so the target is never half-written and an older file of that name stays as it was until then. Never
// committed, the temporary goes with this object. Its name is hidden and no audio type's (".NAME.corvane-N.part"):
// one left behind by a killed run never takes a later run's name, nor passes for an input.
class StagedFile
{
public:
    explicit StagedFile (const juce::File& target);

    const juce::File& target() const { return targetFile; }
    // Where to write the content.
    const juce::File& temporary() const { return staging.getFile(); }

    // Moves the finished temporary into place; returns an empty string, or the reason it could not.
    juce::String commit();

private:
    juce::File targetFile;
    juce::TemporaryFile staging;
};

// Why `file` cannot be an output (a folder, or in a folder that does not exist), or an empty string.
juce::String outputPathProblem (const juce::File& file);
