#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

// The file system's own name for a file (device and inode), the same through every path, symlink and
// hard link that reaches it.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator== (const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
    bool operator!= (const FileIdentity& other) const { return !(*this == other); }
    bool operator<(const FileIdentity& other) const
    {
        return device < other.device || (device == other.device && inode < other.inode);
    }
};

// Follows symlinks; nothing when the file does not exist or cannot be looked at.
std::optional<FileIdentity> identityOf (const juce::File& file);

// True when both paths reach one file: by device and inode when both exist, otherwise by their paths with
// every symlink of the folders resolved.
bool isSameFile (const juce::File& a, const juce::File& b);
