#include "FileIdentity.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
// The path with its folder's symlinks resolved as far as the folder exists.
juce::String resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::String::fromUTF8 (resolved);
    const auto parent = file.getParentDirectory();
    if (parent == file)
        return file.getFullPathName();
    return juce::File (resolvedPath (parent)).getChildFile (file.getFileName()).getFullPathName();
}
} // namespace

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    const auto idA = identityOf (a), idB = identityOf (b);
    if (idA && idB)
        return *idA == *idB;
    return resolvedPath (a) == resolvedPath (b);
}
